// The window runtime: one instance per window class, loading on touch, program activation,
// unloading, and the end of the program once no window is loaded.
#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ui {

class Form;

// One Program exists while windows are in use (main() owns it; each test makes its own).
// All windows reach it through Program::current().
class Program final : public QObject {
    Q_OBJECT
public:
    Program();
    ~Program() override; // destroys every window still there, running no handler

    static Program &current();

    // The one instance of window class T, loaded (controls, then its load handler) when it is
    // not loaded yet. Loading does not show it.
    template<class T> T &form();
    // The loaded instance of T, or nullptr; never loads.
    template<class T> T *loaded() const { return static_cast<T *>(find(std::type_index(typeid(T)))); }
    template<class T> void show() { show(form<T>()); }
    template<class T> void unload() { unload(loaded<T>()); }

    // Loads if needed, makes visible, brings to the front and makes it the program's active window.
    void show(Form &form);
    // Hides at once and destroys once no handler is running; a window not loaded is left alone.
    void unload(Form *form);
    // Unloads as unload() does, but makes no other window of ours the active one: the user was in
    // another program, and the window system gives the focus back there.
    void unloadWithoutActivating(Form *form);
    // Gives a visible, non-minimised window the focus, making it the program's active window.
    void giveFocus(Form &form);
    // Ends the program at once: every window hidden and destroyed, no handler runs any more.
    void exitNow();

    bool isLoaded(const Form *form) const;
    // The program's active window: the one whose Activate handler ran last and is still loaded.
    Form *activeForm() const { return m_active; }
    bool exiting() const { return m_exiting; }

    // Runs `fn` as an event handler: nothing runs once the program is exiting, no exception
    // escapes, and after the outermost handler the program settles (activation, end, cleanup).
    void runHandler(const std::function<void()> &fn);

    // Called by a window when the window system reports it active.
    void systemActivated(Form &form);

    // Runs once windows unloaded were destroyed, on a zero-time callback of its own, so never
    // inside a handler or a tick; several unloads at once run it once. Gives the memory they used
    // back to the system unless set otherwise (null: nothing).
    void setAfterDestroy(std::function<void()> fn) { m_afterDestroy = std::move(fn); }

Q_SIGNALS:
    // No window is loaded once a handler has finished, or exitNow() ran: the program is over.
    void ended();

private:
    Form *find(std::type_index type) const;
    void registerForm(std::type_index type, Form *form);
    void runLoad(Form &form);
    void activate(Form &form);
    void requestActivation(Form &form);
    Form *mostRecentOpenForm() const;
    void unload(Form *form, bool activateNext);
    void scheduleSettle();
    void settle();
    void scheduleAfterDestroy();

    std::unordered_map<std::type_index, Form *> m_forms;
    std::vector<Form *> m_recent;            // most recently active first, loaded forms only
    std::vector<QPointer<Form>> m_graveyard; // unloaded, destroyed when no handler runs
    Form *m_active = nullptr;
    // The window we last asked the window system to activate: reports about other windows that
    // arrive before it (queued from earlier) are stale and ignored for a short while.
    QPointer<Form> m_requested;
    QDeadlineTimer m_requestDeadline;
    std::function<void()> m_afterDestroy;
    int m_depth = 0;
    bool m_afterDestroyScheduled = false;
    bool m_settleScheduled = false;
    bool m_settleNeeded = false;
    bool m_exiting = false;
    bool m_ended = false;
    bool m_activationLeftToSystem = false; // by unloadWithoutActivating, until the next settle
};

// Shorthands for the current program.
template<class T> T &form()
{
    return Program::current().form<T>();
}
template<class T> T *loaded()
{
    return Program::current().loaded<T>();
}
template<class T> void show()
{
    Program::current().show<T>();
}
template<class T> void unload()
{
    Program::current().unload<T>();
}

} // namespace ui

#include "ui/form.h"

template<class T> T &ui::Program::form()
{
    const std::type_index type(typeid(T));
    if (Form *f = find(type))
        return static_cast<T &>(*f);
    auto *f = new T();
    registerForm(type, f);
    runLoad(*f);
    return *f;
}
