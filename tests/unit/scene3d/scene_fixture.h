// A headless scene: the recording device, an empty mesh table and instance pool, a still camera.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/camera.h"
#include "engine/core/mesh.h"
#include "engine/core/model_instance.h"
#include "engine/scene3d.h"
#include "engine/screens.h"
#include "platform/gfx/null_device.h"
#include "platform/win/debug.h"

// Puts the engine's global scene state into a known condition for each test and takes it down
// again. A derived fixture that overrides SetUp must call this one first, as its meshes and camera
// need the table and device made here.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test in a folder of its own: the files it writes never meet another test's.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The current folder belongs to the whole process, so TearDown has to restore it.
        m_OldDir = std::filesystem::current_path();
        std::filesystem::path dir = m_OldDir / "scene3d_tmp" / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.Windowed = 1;
        pp.EnableAutoDepthStencil = 1;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        GfxDevice* d = nullptr;
        // On failure the test body is skipped but TearDown still runs, which is why it checks
        // m_pDevice for null.
        ASSERT_TRUE(SUCCEEDED(m_System.CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &d)));
        m_pDevice = static_cast<NullDevice*>(d);
        SetSceneDevice(m_pDevice);
        m_pDevice->BeginScene();
        CreateMeshTable();
        // Instances and morph frames are global and would otherwise carry over from an earlier
        // test.
        FreeAllModelInstances();
        FreeAllMorphFrames();
        g_bScreenReady = 1;
        g_fDrawDistance = 300.0f;
        g_iShadowModeForTests = 0;
        s_lines.clear();
        SetDebugOutputHook([](const char* t) { s_lines.push_back(t); });
    }
    void TearDown() override
    {
        // Unhooked first, so nothing printed during the teardown lands in s_lines.
        SetDebugOutputHook(nullptr);
        FreeAllModelInstances();
        FreeAllMorphFrames();
        FreeShadowScratch();
        // Meshes go while the scene device is still set; the device itself is released last.
        DeleteMeshTable();
        SetSceneDevice(nullptr);
        if (m_pDevice) m_pDevice->EndScene();
        if (m_pDevice) m_pDevice->Release();
        std::filesystem::current_path(m_OldDir);
    }
    std::filesystem::path m_OldDir;
    // A camera at eye looking at `at`, 45 degrees, 4:3, far 2000.
    void Camera(D3DXVECTOR3 eye, D3DXVECTOR3 at)
    {
        // The culling pass compares these globals with its cached camera, so they must change
        // together with the matrices.
        g_vEye = eye;
        g_vLookAt = at;
        D3DXVECTOR3 up(0, 1, 0);
        D3DXMatrixLookAtLH(&g_matSceneView, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&g_matSceneProj, 0.785398f, 4.0f / 3.0f, 1.0f, 2000.0f);
    }
    // A mesh slot with a small own geometry (a unit triangle) under a name.
    int AddMesh(const char* name)
    {
        // Takes the next free slot, whose CMesh already exists in the table and is only filled
        // here.
        int slot = g_nMeshCount++;
        CMesh* m = g_apMeshes[slot];
        m->SetName(name);
        MeshVertex v[3] = {MeshVertex(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, -1), 0, 0),
                           MeshVertex(D3DXVECTOR3(0, 1, 0), D3DXVECTOR3(0, 0, -1), 0, 1),
                           MeshVertex(D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(0, 0, -1), 1, 0)};
        uint16_t idx[3] = {0, 1, 2};
        m->SetOwnGeometry(v, 3, idx, 3);
        return slot;
    }
    // Matches any part of a logged line, not the whole line.
    static bool Logged(const std::string& text)
    {
        for (const std::string& l : s_lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    NullSystem m_System;
    NullDevice* m_pDevice = nullptr;
    // Static because the output hook captures nothing and so cannot reach a fixture object. SetUp
    // empties it for each test.
    static inline std::vector<std::string> s_lines;
};
