// Morph animations: the .anx reader and the frame timing.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "scene_fixture.h"

namespace {

// Builds .anx images in memory, then checks that the parser accepts only exact sizes and sane
// counts, that loading fills the per-frame vertex tables, and that the timing code moves instances
// through the frames. An image is four header integers, one duration per frame, one more integer,
// then three floats per vertex for each frame. Loaded frames live in global tables indexed by
// frame first and animation slot second, and each instance keeps its own frame, time and blend for
// a slot. Instances must go through InitModelMorphState before UpdateMorphAnimations has
// meaningful scales to work with.
std::vector<uint8_t> Anx(int32_t version, int32_t V, int32_t F, std::vector<int32_t> durations, float base = 0.0f)
{
    std::vector<uint8_t> b;
    // Writes the low byte first, so the image is little-endian whatever the host's byte order.
    auto put = [&](int32_t v) { for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k))); };
    put(version); put(V); put(99); put(F);
    for (int32_t d : durations) put(d);
    put(77);
    // A count of 0 marks a still file, which carries no durations but still holds one frame of
    // positions.
    int frames = F ? F : 1;
    for (int f = 0; f < frames; ++f)
        for (int i = 0; i < V * 3; ++i) {
            // The value encodes its own place: frame 1 starts at 100, so the x of its first vertex
            // must read 100 after loading.
            float x = base + static_cast<float>(f * 100 + i);
            int32_t u;
            // Copies the float's bits instead of converting its value, so put() stores the exact
            // representation.
            std::memcpy(&u, &x, 4);
            put(u);
        }
    return b;
}

void Write(const char* path, const std::vector<uint8_t>& b)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
}

}  // namespace

TEST(AnxParse, SizesVersionAndCounts)
{
    AnxImage img;
    const char* why;
    auto ok = Anx(7, 3, 2, {5, 5});
    // 16 header bytes + 2 x 4 for durations + 4 + 2 frames x 3 vertices x 12 = 100. The still file
    // below has 16 + 4 + 36 = 56.
    EXPECT_EQ(ok.size(), 100u);   // the documented example
    ASSERT_TRUE(ParseAnx(ok.data(), ok.size(), &img, &why));
    EXPECT_EQ(img.nFrames, 2);
    EXPECT_EQ(img.reserved2, 77);
    auto still = Anx(7, 3, 0, {});
    EXPECT_EQ(still.size(), 56u);
    EXPECT_TRUE(ParseAnx(still.data(), still.size(), &img, &why));
    // Each entry breaks one rule: the version, too many frames, no vertices, a negative frame
    // count, a negative duration.
    struct Bad { std::vector<uint8_t> b; } bad[] = {
        {Anx(6, 3, 2, {5, 5})}, {Anx(7, 3, 101, std::vector<int32_t>(101, 1))}, {Anx(7, 0, 1, {1})},
        {Anx(7, 3, -1, {})}, {Anx(7, 3, 2, {5, -5})},
    };
    for (auto& c : bad) EXPECT_FALSE(ParseAnx(c.b.data(), c.b.size(), &img, &why));
    // The length must match the counts exactly; one byte missing and one byte extra are both
    // refused.
    auto shortFile = ok;
    shortFile.pop_back();
    EXPECT_FALSE(ParseAnx(shortFile.data(), shortFile.size(), &img, &why));
    auto longFile = ok;
    longFile.push_back(0);
    EXPECT_FALSE(ParseAnx(longFile.data(), longFile.size(), &img, &why));
    auto huge = Anx(7, 3, 1, {1});
    // Bytes 4 to 7 hold the vertex count. At 12 bytes per vertex the needed size no longer fits in
    // 32 bits, so a wrapped product must not pass the length check.
    huge[4] = 0xFF; huge[5] = 0xFF; huge[6] = 0xFF; huge[7] = 0x7F;   // V = 2^31-1
    EXPECT_FALSE(ParseAnx(huge.data(), huge.size(), &img, &why));
}

class MorphTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        AddMesh("xdata\\player.x");
        CMesh* m = g_apMeshes[0];
        // The file stores positions only. These marks on the base mesh let the load test see that
        // normals and texture coordinates are copied from it into the frames.
        m->m_pVertices[1].n = D3DXVECTOR3(1, 0, 0);
        m->m_pVertices[2].u = 0.75f;
        // A fixed frame time makes each update advance by a known amount.
        g_fSceneFrameTimeForTests = 0.0f;
    }
    void TearDown() override
    {
        // Goes back to -1 so the fixed time does not reach later tests.
        g_fSceneFrameTimeForTests = -1.0f;
        SceneTest::TearDown();
    }
};

TEST_F(MorphTest, LoadKeepsBaseNormalsAndRefusesMisfits)
{
    Write("xdata/t_two.anx", Anx(7, 3, 2, {5, 5}));
    // The arguments after the name are the mesh slot and the animation slot; success is 1 and
    // refusal is 0.
    ASSERT_EQ(LoadAnxAnimation("xdata\\t_two.anx", 0, 1), 1);
    EXPECT_EQ(g_anMorphFrames[1], 2);
    ASSERT_NE(g_apMorphVertices[1][1], nullptr);
    ASSERT_NE(g_apMorphVB[1][1], nullptr);
    EXPECT_EQ(g_apMorphVertices[1][1][0].p.x, 100.0f);
    EXPECT_EQ(g_apMorphVertices[1][1][1].n.x, 1.0f);
    EXPECT_EQ(g_apMorphVertices[0][1][2].u, 0.75f);
    // Version 6: refused, the slot keeps what it had.
    Write("xdata/t_v6.anx", Anx(6, 3, 2, {5, 5}));
    // A wrong version is found before the slot is touched, so the two frames loaded earlier
    // survive.
    EXPECT_EQ(LoadAnxAnimation("xdata\\t_v6.anx", 0, 1), 0);
    EXPECT_EQ(g_anMorphFrames[1], 2);
    EXPECT_NE(g_apMorphVB[0][1], nullptr);
    // Four vertices for a three-vertex model: refused, and the slot left empty and clean.
    Write("xdata/t_v4.anx", Anx(7, 4, 2, {5, 5}));
    // This file is valid in itself and fails only against the model's vertex count. By then the
    // old frames are gone, so the slot must end up wholly empty, not half filled.
    EXPECT_EQ(LoadAnxAnimation("xdata\\t_v4.anx", 0, 1), 0);
    EXPECT_EQ(g_anMorphFrames[1], 0);
    EXPECT_EQ(g_apMorphVB[0][1], nullptr);
    // The "none" mesh slot and slots outside the table index nothing.
    EXPECT_EQ(LoadAnxAnimation("xdata\\t_two.anx", MESH_NONE, 1), 0);
    EXPECT_EQ(LoadAnxAnimation("xdata\\t_two.anx", 0, 17), 0);
    // A still file: one frame, no advance.
    Write("xdata/t_still.anx", Anx(7, 3, 0, {}));
    ASSERT_EQ(LoadAnxAnimation("xdata\\t_still.anx", 0, 2), 1);
    EXPECT_NE(g_apMorphVB[0][2], nullptr);
    EXPECT_EQ(g_apMorphVB[1][2], nullptr) << "one frame only";
    // The stored frame count stays 0 although one buffer exists, and the update then leaves the
    // instance alone even after two steps of 5 seconds.
    EXPECT_EQ(g_anMorphFrames[2], 0);
    int still = CreateModelInstance("xdata\\player.x", "none", 0, 0, 0, 0, 0, 0, 1);
    InitModelMorphState(still);
    ModelInstance* r = GetModelInstance(still);
    r->m_iMorphSlot = 2;
    r->m_afFrameScale[2] = 1.0f;
    g_fSceneFrameTimeForTests = 5.0f;
    UpdateMorphAnimations();
    UpdateMorphAnimations();
    EXPECT_EQ(r->m_aiFrame[2], 0) << "no advance";
    EXPECT_EQ(r->m_aiNextFrame[2], 0);
    EXPECT_EQ(r->m_afTime[2], 0.0f);
    EXPECT_EQ(r->m_nLoopsDone, 0);
    FreeAllMorphFrames();
    EXPECT_EQ(g_apMorphVB[0][2], nullptr);
}

TEST_F(MorphTest, InitLeavesTheUnusedSlotsAlone)
{
    int i = CreateModelInstance("xdata\\player.x", "none", 0, 0, 0, 0, 0, 0, 1);
    ModelInstance* r = GetModelInstance(i);
    // Frame entry 12 and the selected slot are given odd values before the init, so that an
    // overwrite would show.
    r->m_aiFrame[12] = 7;
    r->m_iMorphSlot = 3;
    InitModelMorphState(i);
    EXPECT_EQ(r->m_iRenderKind, 5);
    EXPECT_EQ(r->m_aiFrame[12], 7);
    EXPECT_EQ(r->m_iMorphSlot, 3);
    EXPECT_EQ(r->m_aiNextFrame[1], 1);
    EXPECT_EQ(r->m_aiNextFrame[0], 0);
    EXPECT_EQ(r->m_afFrameScale[4], 10.0f);
    EXPECT_EQ(r->m_afFrameScale[11], 0.01f);
}

TEST_F(MorphTest, FrameTimingBlendLoopsAndEnds)
{
    Write("xdata/t_run.anx", Anx(7, 3, 4, {5, 5, 5, 5}));
    ASSERT_EQ(LoadAnxAnimation("xdata\\t_run.anx", 0, 1), 1);
    int i = CreateModelInstance("xdata\\player.x", "none", 0, 0, 0, 0, 0, 0, 1);
    InitModelMorphState(i);
    ModelInstance* r = GetModelInstance(i);
    r->m_iMorphSlot = 1;   // 0.1 s a frame
    // At 0.1 s a frame, 0.25 s uses up frames 0 and 1 and leaves 0.05 s in frame 2, which is a
    // blend of 0.05 / 0.1 = 0.5 towards frame 3.
    g_fSceneFrameTimeForTests = 0.25f;
    UpdateMorphAnimations();
    EXPECT_EQ(r->m_aiFrame[1], 2);
    EXPECT_EQ(r->m_aiNextFrame[1], 3);
    EXPECT_NEAR(r->m_afTime[1], 0.05f, 1e-5f);
    EXPECT_NEAR(r->m_afBlend[1], 0.5f, 1e-4f);
    // Past the end: wraps and counts a loop.
    g_fSceneFrameTimeForTests = 0.2f;
    // The 0.05 s left over plus 0.2 s finishes frames 2 and 3 and leaves 0.05 s in frame 0, so one
    // loop is counted.
    UpdateMorphAnimations();
    EXPECT_EQ(r->m_aiFrame[1], 0);
    EXPECT_EQ(r->m_aiNextFrame[1], 1);
    EXPECT_EQ(r->m_nLoopsDone, 1);
    // One-shot with a loop limit of 2: holds frame 0 after two loops.
    r->m_nLoopLimit = 2;
    g_fSceneFrameTimeForTests = 0.4f;
    // 0.05 + 0.4 s covers four more frames and closes the second loop. At the limit the next frame
    // is also 0, so the held pose blends with itself.
    UpdateMorphAnimations();
    EXPECT_EQ(r->m_nLoopsDone, 2);
    EXPECT_EQ(r->m_aiFrame[1], 0);
    EXPECT_EQ(r->m_aiNextFrame[1], 0);
    // A hostile frame number (a saved game) is brought back into the slot.
    r->m_nLoopLimit = 0;
    r->m_aiFrame[1] = 99;
    UpdateMorphAnimations();
    // Only four frames are loaded, and the frame number indexes the vertex tables, so it has to
    // end up below 4.
    EXPECT_LT(r->m_aiFrame[1], 4);
}

TEST_F(MorphTest, ZeroDurationsNeverSpin)
{
    Write("xdata/t_zero.anx", Anx(7, 3, 3, {0, 5, 0}));
    ASSERT_EQ(LoadAnxAnimation("xdata\\t_zero.anx", 0, 1), 1);
    int i = CreateModelInstance("xdata\\player.x", "none", 0, 0, 0, 0, 0, 0, 1);
    InitModelMorphState(i);
    ModelInstance* r = GetModelInstance(i);
    r->m_iMorphSlot = 1;
    g_fSceneFrameTimeForTests = 1.0f;
    UpdateMorphAnimations();
    EXPECT_EQ(r->m_aiFrame[1], 0);   // the current frame lasts 0: no advance at all
    r->m_aiFrame[1] = 1;
    r->m_aiNextFrame[1] = 2;
    g_fSceneFrameTimeForTests = 1.0e6f;   // frame 1 of 0.1 s among zero-length ones: bounded
    // A million seconds against a cycle of 0.1 s would mean some ten million loops. Returning from
    // this call is the whole check.
    UpdateMorphAnimations();
    SUCCEED();
}
