// The two interface screens the 2D benchmarks draw: 1,500 visible sprites (pictures and labels
// in the three fonts) and what a menu screen holds. WritePicture makes their 32x32 picture.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/interface_items.h"
#include "engine/screens.h"

inline std::string g_sPicture;

inline std::string WritePicture()
{
    const int w = 32, h = 32;
    std::vector<uint8_t> t(18, 0);
    t[2] = 2;
    t[12] = w;
    t[14] = h;
    t[16] = 32;
    t[17] = 0x20;
    for (int i = 0; i < w * h; ++i) {
        t.push_back(static_cast<uint8_t>(i));
        t.push_back(static_cast<uint8_t>(i * 3));
        t.push_back(200);
        t.push_back(i % 7 ? 255 : 0);
    }
    std::string path = "/tmp/k2d_bench.tga";
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(t.data(), 1, t.size(), f);
    fclose(f);
    return path;
}

// 1,000 pictures and 500 labels, all visible.
inline int BuildBusyScreen()
{
    UseWhiteText();
    g_iSpriteTexWidth = g_iSpriteTexHeight = 32;
    for (int i = 1; i <= 1000; ++i)
        LoadSpriteImage(i, static_cast<float>((i * 37) % 770), static_cast<float>((i * 53) % 570), 32, 32,
                        g_sPicture.c_str(), *MakeRect(0, 0, 32, 32), 0);
    for (int i = 0; i < 500; ++i)
        SetLabel(1001 + i, static_cast<float>((i * 71) % 700), static_cast<float>((i * 29) % 580), i % 3,
                 "Label text 12", 0);
    return 0;
}

// What a menu screen holds: a full-screen picture, 10 pictures and 40 labels.
inline int BuildMenuScreen()
{
    UseGreenText();
    LoadBackground(0, "interface\\title.jpg");
    g_iSpriteTexWidth = g_iSpriteTexHeight = 32;
    for (int i = 1; i <= 10; ++i)
        LoadSpriteImage(i, static_cast<float>(i * 60), 40, 32, 32, g_sPicture.c_str(), *MakeRect(0, 0, 32, 32), 0);
    for (int i = 0; i < 40; ++i)
        SetLabel(100 + i, static_cast<float>(40 + (i % 2) * 400), static_cast<float>(100 + (i / 2) * 24), i % 3,
                 "Friendly match 2-1", 0);
    return 0;
}

