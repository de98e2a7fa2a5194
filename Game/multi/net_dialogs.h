// The views of the connect wizard and the staging area on the dialog layer.
#pragma once

struct INetConnectView;
struct INetStageView;

INetConnectView* NetConnectDialogs();
INetStageView* NetStageDialog();
