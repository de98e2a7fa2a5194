// The game started on the null device with the recording audio backend and the shipped sounds,
// in a private data folder; helpers to put the mouse on an item and send a screen its events as
// the message loop would.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app.h"
#include "engine/core/options.h"
#include "engine/screens.h"
#include "engine/sound.h"
#include "Game/game_screens.h"
#include "platform/audio/null_backend.h"
#include "platform/win/wintypes.h"
#include "tests/support/data_folder.h"
#include "tests/support/driver.h"

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pFolder = std::make_unique<PrivateDataFolder>("menus_unit");
        DriverOptions o;
        o.registerScreens = RegisterGameScreens;
        ASSERT_TRUE(m_Driver.Start(o));
        auto backend = std::make_unique<NullAudioBackend>();
        m_pAudio = backend.get();
        InitSoundWithBackend(std::move(backend));
        LoadSounds();
        g_Options.m_bMusic = 1;
        g_Options.m_bSoundFx = 1;
    }
    void TearDown() override
    {
        m_Driver.Stop();
        m_pFolder.reset();
    }

    CSprite* Sprite(int i) { return g_App.m_apSprites[i]; }

    // The mouse over the middle of an item (or at a point), as the loop sets it before an event.
    void MouseOn(int sprite)
    {
        CSprite* s = Sprite(sprite);
        ASSERT_TRUE(s && s->IsLoaded()) << "item " << sprite;
        g_iMouseX = (s->m_rcBounds.left + s->m_rcBounds.right) / 2;
        g_iMouseY = (s->m_rcBounds.top + s->m_rcBounds.bottom) / 2;
        ASSERT_EQ(g_App.HitTestSprites(), sprite) << "the middle of item " << sprite << " finds another";
    }
    void MouseAt(int x, int y)
    {
        g_iMouseX = x;
        g_iMouseY = y;
    }
    // An event to the current screen's handler.
    void Send(int message)
    {
        g_iEventMsg = message;
        if (g_pfnEventHandler)
            g_pfnEventHandler(message);
    }
    void Press(int sprite)
    {
        MouseOn(sprite);
        Send(WM_LBUTTONDOWN);
        Send(WM_LBUTTONUP);
    }

    // Recorded sound calls of one table entry.
    size_t CallsOf(NullAudioBackend::Op op, int sound) const
    {
        size_t n = 0;
        for (const auto& c : m_pAudio->m_calls)
            if (c.op == op && c.segment == g_apSoundSegments[sound])
                ++n;
        return n;
    }
    // Position of the first such call at or after `from`, or -1.
    int FindCall(NullAudioBackend::Op op, int sound, size_t from = 0) const
    {
        for (size_t i = from; i < m_pAudio->m_calls.size(); ++i)
            if (m_pAudio->m_calls[i].op == op && m_pAudio->m_calls[i].segment == g_apSoundSegments[sound])
                return static_cast<int>(i);
        return -1;
    }

    std::unique_ptr<PrivateDataFolder> m_pFolder;
    GameDriver m_Driver;
    NullAudioBackend* m_pAudio = nullptr;
};
