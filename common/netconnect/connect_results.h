// Results of the connect wizard and the staging area, by which the session's start steers.
#pragma once

#include "platform/win/wintypes.h"

constexpr HRESULT CONNECT_RESULT_FORWARD = 0x01000001;      // step done; from the stage: the game starts
constexpr HRESULT CONNECT_RESULT_BACK = 0x01000002;         // back one step
constexpr HRESULT CONNECT_RESULT_QUIT = 0x01000003;         // the user cancelled
constexpr HRESULT CONNECT_RESULT_LOBBY = 0x01000004;        // connected with a lobby's settings
constexpr HRESULT CONNECT_RESULT_DROPPED = 0x01000005;      // stage: rejected, or no free slot
constexpr HRESULT CONNECT_RESULT_GAMECANCELED = 0x01000006; // stage: the host cancelled
// The session ended under the stage (the host left or the connection broke).
constexpr HRESULT DPNERR_CONNECTIONLOST = static_cast<HRESULT>(0x801580C0u);
