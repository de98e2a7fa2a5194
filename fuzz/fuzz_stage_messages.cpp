// fuzz-libs: kmulti kmatchsim kengine knet
// The staging area's message reader: the first byte picks the sender (the host, this machine,
// a stranger) and whether this stage knows its host, the rest is one message as it came. A
// refused message changes nothing the dialog shows; a slot table the reader takes writes back
// to the same fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/bytes.h"
#include "Game/NetStage/netstage.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

constexpr uint32_t HOST_ID = 0x101;
constexpr uint32_t STRANGER_ID = 0x202;

// What the dialog shows, as one string to compare.
std::string Shown(CNetStage& s)
{
    s.PumpEvents();
    std::string out = s.m_strStatus;
    for (const auto& r : s.m_aRows)
        out += "|" + r.button + "/" + r.label + (r.bReady ? "R" : "-") + (r.bReadyEnabled ? "E" : "-");
    out += s.m_bStartEnabled ? "S" : "s";
    out += s.m_bVisible ? "V" : "v";
    for (const auto& line : s.m_aChat)
        out += "\n" + line;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t sel = data[0];
    ++data;
    --size;
    const uint32_t sender = (sel & 3) == 0 ? HOST_ID : (sel & 3) == 1 ? STRANGER_ID : (sel & 3) == 2 ? 0u : 0xFFFFFFFFu;

    // The slot table's reader on its own.
    StageSlot slots[STAGE_SLOTS];
    if (ReadStageData(data, size, slots)) {
        Check(size == StageMessageSize(STAGE_MSGID_SETSTAGEDATA));
        std::vector<uint8_t> again(size);
        WriteStageData(slots, again.data());
        StageSlot back[STAGE_SLOTS];
        Check(ReadStageData(again.data(), again.size(), back));
        for (int i = 0; i < STAGE_SLOTS; ++i) {
            Check(back[i].m_dwSlotFlags == slots[i].m_dwSlotFlags);
            Check(back[i].m_dpnid == slots[i].m_dpnid);
            Check(std::memcmp(back[i].m_szPlayerName, slots[i].m_szPlayerName, STAGE_NAME) == 0);
            Check(std::memchr(slots[i].m_szPlayerName, 0, STAGE_NAME) != nullptr);
        }
    }

    // A guest's stage that has no host yet: nothing may reach what it shows, whoever sent it.
    CNetStage stage("Quendrix: MultiMachine Setup");
    const std::string before = Shown(stage);
    const HRESULT hr = stage.OnStageMessage(sender, data, size);
    const int32_t type = size >= 4 ? GetI32(data) : 0;
    const size_t want = size >= 4 ? StageMessageSize(type) : 0;
    if (size < 4 || (want != 0 && size != want))
        Check(FAILED(hr));
    // Only a chat line may show up (it carries its sender); everything else needs the host.
    if (type != STAGE_MSGID_CHAT)
        Check(Shown(stage) == before);
    Check(!stage.Quitting());
    return 0;
}
