// The match screen's heads-up items by sprite number, shared by the simulation (which shows and
// hides its buttons through the sinks) and the screen.
#pragma once

// Heads-up items of the match screen, by sprite number.
enum MatchItem {
    ITEM_TEAM_A_NAME = 10,
    ITEM_TEAM_A_SCORE = 11,
    ITEM_TEAM_B_NAME = 20,
    ITEM_TEAM_B_SCORE = 21,
    ITEM_LOGO = 23,
    ITEM_CLOCK = 31,
    ITEM_PHASE_LINE = 32,
    ITEM_PLAYER_LINE = 33,
    ITEM_BANNER = 34,
    ITEM_TICKER_FIRST = 37,          // 37-46
    ITEM_PEER_LEFT = 50,
    ITEM_CHAT_LINE = 70,
    ITEM_CHAT_ENTRY = 71,
    ITEM_CHAT_PROMPT = 72,
    ITEM_END_TURN_CAPTION = 100,
    ITEM_PASS_BUTTON_CAPTION = 101,
    ITEM_OPTIONS_CAPTION = 102,
    ITEM_END_TURN_PICTURE = 1000,
    ITEM_PASS_PICTURE = 1001,
    ITEM_OPTIONS_PICTURE = 1002,
    ITEM_SUB_BUTTON_CAPTION = 1003,
    ITEM_SUB_BUTTON_PICTURE = 1004,
    // The names the turn cycle and the substitutions use for the same items.
    ITEM_PASS_CAPTION = ITEM_PASS_BUTTON_CAPTION,
    ITEM_SUB_CAPTION = ITEM_SUB_BUTTON_CAPTION,
    ITEM_SUB_PICTURE = ITEM_SUB_BUTTON_PICTURE,
};

// The info and bench panels' items (their labels run on from the first).
enum PanelItem {
    ITEM_INFO_SMALL_FIRST = 1100,    // 1100-1102
    ITEM_INFO_MEDIUM_FIRST = 1103,   // 1103-1105
    ITEM_INFO_LARGE_FIRST = 1106,    // 1106-1108
    ITEM_BENCH_BACK_FIRST = 1109,    // 1109-1111
    ITEM_ICON_BALL = 1113,
    ITEM_ICON_TIRED = 1114,
    ITEM_ICON_STUN = 1115,
    ITEM_INFO_LABEL_FIRST = 1150,    // 1150-1170
    ITEM_BENCH_LABEL_FIRST = 1250,   // 1250-1270
    ITEM_BENCH_PREV_SLOT = 1273,
    ITEM_BENCH_NEXT_SLOT = 1274,
    ITEM_BENCH_CANCEL = 1275,
    ITEM_BENCH_SUBSTITUTE = 1276,
    ITEM_BENCH_PREV_PLAYER = 1277,
    ITEM_BENCH_NEXT_PLAYER = 1278,
};
