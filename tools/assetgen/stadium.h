// Layout of the generated ground, shared by the stadium models and the placement file. Pitch
// constants are the match's own (metres, x along the pitch, z across, y up).
#pragma once

namespace assetgen::ground {

constexpr float kGoalLineLow = 4.5f, kGoalLineHigh = 114.55f;
constexpr float kTouchNear = 4.58f, kTouchFar = 79.54f;
constexpr float kCentreX = 59.47f, kCentreZ = 42.08f;
constexpr float kGoalCentreZ = 41.98f;             // middle of the posts
constexpr float kPostHalfSpan = 3.67f;             // posts at z 38.31 and 45.65
constexpr float kBarTop = 2.56f, kBarThick = 0.12f;  // bar from 2.44 to 2.56
constexpr float kNetDepth = 2.07f;                 // nets reach x 2.43 and 116.62
constexpr float kAreaLow = 20.94f, kAreaHigh = 98.07f, kAreaZ0 = 21.94f, kAreaZ1 = 62.14f;
constexpr float kSpotLow = 15.51f, kSpotHigh = 103.45f;
constexpr float kSixDepth = 5.5f, kSixHalf = 9.16f;
constexpr float kCircle = 9.15f;
constexpr float kLineWidth = 0.15f;  // a little over the real 12 cm so that far lines stay whole

// Grass and boards around it.
constexpr float kGrassX0 = -2.5f, kGrassX1 = 121.5f, kGrassZ0 = -1.0f, kGrassZ1 = 85.1f;
// Stand fronts.
constexpr float kStandNearZ = -4.0f, kStandFarZ = 88.5f, kStandLowX = -6.0f, kStandHighX = 125.0f;
constexpr float kStandsMidX = 59.5f, kStandsMidZ = 42.04f;

}  // namespace assetgen::ground
