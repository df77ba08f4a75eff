// The window runtime: loading, showing, activation, unloading and the end of the program.
#include "ui/program.h"

#include "desktop/fontpages.h"
#include "desktop/heap.h"

#include <QCoreApplication>
#include <QPixmapCache>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <utility>

namespace ui {

namespace {
Program *g_current = nullptr;
// How long reports about other windows are taken as stale after we asked for an activation.
constexpr int kActivationGraceMs = 500;
} // namespace

Program::Program()
    // A closed window's blocks lie between blocks that outlive it (font caches, the next window's),
    // its glyphs and code read pages of the font files and the program again, and the style's
    // pictures of its buttons stay in Qt's pixmap cache under its palettes' keys, which no later
    // window shares (some 25 KiB an opening of プロパティ, up to the cache's 10 MB): none of that
    // goes back by itself.
    : m_afterDestroy([] {
          QPixmapCache::clear();
          desktop::giveBackFreeHeap();
          desktop::releaseFilePages();
      })
{
    Q_ASSERT(!g_current);
    g_current = this;
}

Program::~Program()
{
    m_exiting = true;
    for (auto &[type, f] : m_forms)
        m_graveyard.emplace_back(f);
    m_forms.clear();
    m_recent.clear();
    m_active = nullptr;
    for (auto &f : m_graveyard)
        delete f.data();
    m_graveyard.clear();
    g_current = nullptr;
}

Program &Program::current()
{
    Q_ASSERT(g_current);
    return *g_current;
}

Form *Program::find(std::type_index type) const
{
    const auto it = m_forms.find(type);
    return it == m_forms.end() ? nullptr : it->second;
}

void Program::registerForm(std::type_index type, Form *form)
{
    m_forms.emplace(type, form);
}

void Program::runLoad(Form &form)
{
    runHandler([&form] { form.Form_Load(); });
}

bool Program::isLoaded(const Form *form) const
{
    return form &&
           std::any_of(m_forms.begin(), m_forms.end(), [form](const auto &e) { return e.second == form; });
}

void Program::runHandler(const std::function<void()> &fn)
{
    if (m_exiting)
        return;
    ++m_depth;
    try {
        fn();
    } catch (const std::exception &e) {
        qCritical("ソミラ: a handler failed: %s", e.what());
    } catch (...) {
        qCritical("ソミラ: a handler failed");
    }
    --m_depth;
    if (m_depth == 0 && m_settleNeeded)
        scheduleSettle();
}

void Program::show(Form &form)
{
    if (m_exiting || !isLoaded(&form))
        return;
    if (form.isMinimised())
        form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    const bool wasVisible = form.isVisible();
    // A window that is not on the screen yet is activated first, so that what its Activate handler
    // lays out is in place when it appears.
    if (!wasVisible)
        activate(form);
    if (!isLoaded(&form))
        return; // its Activate handler unloaded it
    form.show();
    form.raise();
    requestActivation(form);
    if (wasVisible)
        activate(form);
}

void Program::giveFocus(Form &form)
{
    if (m_exiting || !isLoaded(&form) || !form.isVisible() || form.isMinimised())
        return;
    form.raise();
    requestActivation(form);
    activate(form);
}

void Program::requestActivation(Form &form)
{
    m_requested = &form;
    m_requestDeadline.setRemainingTime(kActivationGraceMs);
    form.activateWindow();
}

void Program::activate(Form &form)
{
    if (m_exiting || m_active == &form || !isLoaded(&form))
        return;
    m_active = &form;
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), &form), m_recent.end());
    m_recent.insert(m_recent.begin(), &form);
    runHandler([&form] { form.Form_Activate(); });
}

void Program::systemActivated(Form &form)
{
    if (m_exiting || !isLoaded(&form))
        return;
    if (m_requested == &form) {
        m_requested = nullptr;
    } else if (m_requested && !m_requestDeadline.hasExpired()) {
        return; // queued before our own request: stale
    }
    activate(form);
}

void Program::unload(Form *form)
{
    unload(form, true);
}

void Program::unloadWithoutActivating(Form *form)
{
    unload(form, false);
}

void Program::unload(Form *form, bool activateNext)
{
    if (!isLoaded(form))
        return;
    for (auto it = m_forms.begin(); it != m_forms.end(); ++it) {
        if (it->second == form) {
            m_forms.erase(it);
            break;
        }
    }
    m_recent.erase(std::remove(m_recent.begin(), m_recent.end(), form), m_recent.end());
    if (m_requested == form)
        m_requested = nullptr;
    form->hide();
    m_graveyard.emplace_back(form);
    if (m_active == form) {
        m_active = nullptr;
        m_activationLeftToSystem = !activateNext;
        // The most recently active window takes over; keep the window system from choosing another.
        if (Form *next = activateNext ? mostRecentOpenForm() : nullptr) {
            m_requested = next;
            m_requestDeadline.setRemainingTime(kActivationGraceMs);
        }
    }
    m_settleNeeded = true;
    if (m_depth == 0)
        scheduleSettle();
}

Form *Program::mostRecentOpenForm() const
{
    for (Form *f : m_recent) {
        if (f->isVisible() && !f->isMinimised())
            return f;
    }
    return nullptr;
}

void Program::exitNow()
{
    if (m_exiting)
        return;
    m_exiting = true;
    for (auto &[type, f] : m_forms) {
        f->hide();
        m_graveyard.emplace_back(f);
    }
    m_forms.clear();
    m_recent.clear();
    m_active = nullptr;
    m_requested = nullptr;
    m_ended = true;
    Q_EMIT ended();
    m_settleNeeded = true;
    scheduleSettle();
}

void Program::scheduleSettle()
{
    if (m_settleScheduled)
        return;
    m_settleScheduled = true;
    QTimer::singleShot(0, this, &Program::settle);
}

void Program::scheduleAfterDestroy()
{
    if (m_afterDestroyScheduled || !m_afterDestroy)
        return;
    m_afterDestroyScheduled = true;
    // After the events the destruction posted (deferred deletes), in a turn of its own.
    QTimer::singleShot(0, this, [this] {
        m_afterDestroyScheduled = false;
        if (m_afterDestroy && !m_exiting)
            m_afterDestroy();
    });
}

void Program::settle()
{
    m_settleScheduled = false;
    if (m_depth > 0)
        return; // the outermost handler settles when it returns
    m_settleNeeded = false;

    // Windows unloaded since the last settle are destroyed now that none of their code runs.
    auto graveyard = std::move(m_graveyard);
    m_graveyard.clear();
    bool destroyed = false;
    for (auto &f : graveyard) {
        destroyed = destroyed || !f.isNull();
        delete f.data();
    }

    if (m_exiting)
        return;
    if (destroyed)
        scheduleAfterDestroy();
    if (m_forms.empty()) {
        if (!m_ended) {
            m_ended = true;
            Q_EMIT ended();
        }
        return;
    }
    if (!m_active && !std::exchange(m_activationLeftToSystem, false)) {
        if (Form *next = mostRecentOpenForm()) {
            requestActivation(*next);
            activate(*next);
        }
    }
}

} // namespace ui
