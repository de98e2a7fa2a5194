// The screens of the game modes and the competitions: the game-mode menu (21), the friendly
// set-up (13), the cup's round and result screens (14, 26), the league's round and result
// screens (18, 27), the friendly result (25) and the statistics (30). Each builder is registered
// under its screen number; the handlers are installed by their builders.
#pragma once

#include <cstdint>

extern uint8_t g_bStatsSeasonView;   // 1: the statistics show the season, 0 the last match

int ShowGameModeScreen();
void OnGameModeEvent(int message);

int ShowFriendlySetupScreen();
void OnFriendlySetupEvent(int message);
void RefreshFriendlySetup();

int ShowCupRoundScreen();
void OnCupRoundEvent(int message);
void RefreshCupRound();
int ShowCupResultScreen();
void OnCupResultEvent(int message);

int ShowLeagueRoundScreen();
void OnLeagueRoundEvent(int message);
void RefreshLeagueRound();
int ShowLeagueResultScreen();
void OnLeagueResultEvent(int message);

int ShowFriendlyResultScreen();
void OnFriendlyResultEvent(int message);

int ShowStatsScreen();
void OnStatsEvent(int message);
void RefreshStatsScreen();
void ShowStatsColumnHelp(int sprite);
