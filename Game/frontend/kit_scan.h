// The kit list's two calls the set-up screens make before a match (defined with the kit list).
#pragma once

void ScanKitFiles();       // g_aszKitFile / g_iKitCount from "kit\kit*.tga"
void OrderDefaultKits();   // the two default kits to entries 0 and 1
