#include "tests/support/dialog_user.h"

#include "platform/ui/ui.h"
#include "tests/support/driver.h"

namespace {
// Frames a dialog gets to take a step's events (a press and a release are one frame apart).
constexpr int kSettlePasses = 4;
// Passes a dialog may run on with no step left before the person gives up on it.
constexpr int kIdlePasses = 600;
// Passes a step may wait for its widget or its condition before the person gives up on the dialog.
constexpr int kWaitPasses = 3000;
}  // namespace

bool WidgetCentre(const std::string& label, int* x, int* y)
{
    float fx = 0, fy = 0, fw = 0, fh = 0;
    if (!UiFindWidget(label.c_str(), &fx, &fy, &fw, &fh))
        return false;
    *x = static_cast<int>(fx + fw / 2.0f);
    *y = static_cast<int>(fy + fh / 2.0f);
    return true;
}

DialogUser::DialogUser(GameDriver& driver) : m_Driver(driver)
{
    UiSetTestUser([this] { return Pass(); });
}

DialogUser::~DialogUser() { UiSetTestUser(nullptr); }

DialogUser& DialogUser::Add(std::string what, std::function<bool()> act)
{
    m_aSteps.push_back(Step{std::move(what), std::move(act)});
    return *this;
}

DialogUser& DialogUser::ClickTimes(std::function<std::string()> label, int times)
{
    return Add(times > 1 ? "double-click" : "click", [this, label, times] {
        int x = 0, y = 0;
        if (!WidgetCentre(label(), &x, &y))
            return false;
        for (int i = 0; i < times; ++i)
            m_Driver.Click(x, y);
        return true;
    });
}

DialogUser& DialogUser::Click(const std::string& label)
{
    ClickTimes([label] { return label; }, 1);
    m_aSteps.back().what += " " + label;
    return *this;
}

DialogUser& DialogUser::DoubleClick(const std::string& label)
{
    ClickTimes([label] { return label; }, 2);
    m_aSteps.back().what += " " + label;
    return *this;
}

DialogUser& DialogUser::DoubleClick(std::function<std::string()> label) { return ClickTimes(std::move(label), 2); }

DialogUser& DialogUser::TypeInto(const std::string& label, const std::string& text)
{
    Click(label);
    Key(SDLK_a, KMOD_LCTRL);
    return Add("type " + text, [this, text] {
        m_Driver.TypeText(text);
        return true;
    });
}

DialogUser& DialogUser::Key(SDL_Keycode key, uint16_t mod)
{
    return Add(std::string("key ") + SDL_GetKeyName(key), [this, key, mod] {
        // The modifiers go down first and come up last, as a keyboard sends them.
        const SDL_Keycode mods[] = {(mod & KMOD_CTRL) ? SDLK_LCTRL : 0, (mod & KMOD_SHIFT) ? SDLK_LSHIFT : 0,
                                    (mod & KMOD_ALT) ? SDLK_LALT : 0};
        for (SDL_Keycode m : mods)
            if (m)
                m_Driver.KeyDown(m, mod);
        m_Driver.Key(key, mod);
        for (SDL_Keycode m : mods)
            if (m)
                m_Driver.KeyUp(m, 0);
        return true;
    });
}

DialogUser& DialogUser::WaitFor(const std::string& label)
{
    return Add("wait for " + label, [label] {
        int x = 0, y = 0;
        return WidgetCentre(label, &x, &y);
    });
}

DialogUser& DialogUser::WaitUntil(std::function<bool()> check) { return Add("wait", std::move(check)); }

DialogUser& DialogUser::Then(std::function<void()> look)
{
    return Add("look", [look] {
        look();
        return true;
    });
}

std::string DialogUser::Waiting() const { return Done() ? std::string("nothing") : m_aSteps[m_iNext].what; }

bool DialogUser::Pass()
{
    if (m_iSettle > 0) {
        --m_iSettle;
        return true;
    }
    if (Done()) {
        m_bGaveUp = m_bGaveUp || ++m_iIdle >= kIdlePasses;
        return !m_bGaveUp;
    }
    m_iIdle = 0;
    if (m_aSteps[m_iNext].act()) {
        ++m_iNext;
        m_iSettle = kSettlePasses;
        m_iWaited = 0;
    } else if (++m_iWaited >= kWaitPasses) {
        m_bGaveUp = true;
        return false;
    }
    return true;
}
