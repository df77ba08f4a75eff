// frm_Clock: the main window with the date, weekday, time, seconds gauge and two schedule rows.
#pragma once

#include "desktop/secondtimer.h"
#include "schedule/tick.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/shape.h"

#include <QAction>
#include <QDate>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <QtGlobal>

#include <functional>

#include <memory>
#include <optional>
#include <span>

class frm_Clock final : public ui::Form {
    Q_OBJECT
public:
    frm_Clock();
    ~frm_Clock() override;

    // Controls, created in this order (later ones are drawn above earlier ones).
    ui::Label lbl_day{this};                         // the date
    ui::Label lbl_hour{this};                        // the time
    ui::Label lbl_youbi{this};                       // the weekday
    ui::Shape shp_long{this};                        // full gauge bar
    ui::Shape shp_short{this};                       // growing gauge bar, above shp_long
    ui::Label lbl_1{this};                           // schedule 1 title
    ui::Label lbl_2{this};                           // schedule 1 countdown
    ui::Label lbl_3{this};                           // schedule 2 title
    ui::Label lbl_4{this};                           // schedule 2 countdown
    ui::Label lbl_5{this};                           // never visible: warning time text of schedule 2
    ui::Label lbl_6{this};                           // never visible: warning time text of schedule 1
    std::unique_ptr<desktop::SecondTimer> tmr_tokei; // fires just after every second boundary

    // The hidden menu whose items pop up on a right click; the shortcuts act while this window is
    // the active one.
    QMenu menu_1{this};
    QAction menu_propaty{this}; // "設定(&S)", Ctrl+P
    QAction menu_version{this}; // "バージョン(&V)"
    QAction menu_info{this};    // "作者より(&A)"
    QAction menu_{this};        // separator
    QAction menu_end{this};     // "終了(&X)", Ctrl+Q

    // What the menu's window items open: the windows live in libraries built on this one, so the
    // program wires them at start.
    struct MenuCommands {
        std::function<void()> showProperties, showVersion, showFromAuthor;
    };
    static void setMenuCommands(MenuCommands commands);

    // The one-second tick.
    void tmr_tokei_Timer();
    // This program stored the schedules: a clock nobody sees sleeps until their next alarm.
    void schedulesStored();
    void setVisible(bool visible) override;
    void menu_propaty_Click(int index);
    void menu_version_Click(int index);
    void menu_info_Click(int index);
    void menu_end_Click(int index);

protected:
    void Form_Load() override {}
    // The activation layout: the stored size and place of the window and of its elements.
    void Form_Activate() override;
    void Form_MouseUp(int button, int shift, float x, float y) override;
    void resizeEvent(QResizeEvent *event) override;
    // The window system's word on whether the window is seen (its window's expose events).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The date, time, weekday and schedule rows as shown, for a reader that asks.
    QString accessibleSummary() const override;

private:
    // Grows the window to hold what it shows and cuts titles too long for it (after the layout).
    void keepEverythingInside();
    // The stored size made no larger than the screen's work area, and told.
    void keepSizeWithinScreen();
    // The elements the file places moved back within the room the screen leaves the window, and
    // told; `margin` in pixels, kept free at the right and bottom edges.
    void keepElementsWithinRoom(int margin);
    // The schedule titles cut to the window's width, the countdowns placed from them.
    void fitTitlesToWidth();
    float countdownWidth(); // twips, the widest a countdown gets with the schedules' days
    // The schedule rows' font, read afresh for each label.
    void applyScheduleFont(ui::Label &label);
    // The popup at the window's top-left corner with its first item highlighted, for the keyboard.
    void popUpMenuAtWindow();
    // Tells the alarm window (loading it) of each alarm, beeps once for each one rung and shows
    // the window.
    void raiseAlarms(std::span<const schedule::Raise> raises);
    // The stored texts the tick reads, read again when the store's revision changed.
    const schedule::TickSettings &tickSettings();
    // Seen again: a tick at once, then every second. Unseen: the timer sleeps until the next alarm.
    void followExposure();
    // The settings file or the zone changed: a clock nobody sees ticks at once and plans anew.
    void changedElsewhere();
    void sleepUntilDue();

    schedule::AlarmMemory m_alarms;  // the last second handled and the alarms' instants handled
    int m_ticksHandled = 0;          // counted up to 3
    QDate m_shownDate;               // whose date and weekday the labels show; none before the first tick
    bool m_rowsLaidOut = false;      // by an activation: the titles follow the window's width
    bool m_keepInsideAtShow = false; // the first activation's keepEverythingInside(), at the show
    // The stored texts the tick reads, as read at the store's revision m_tickSettingsRevision.
    std::optional<schedule::TickSettings> m_tickSettings;
    quint64 m_tickSettingsRevision = 0;
    QPointer<QWindow> m_watchedWindow;      // whose expose events tell whether the window is seen
    bool m_unseen = false;                  // the window system said the window is not exposed
    std::optional<qint64> m_unseenTickFrom; // the second handled before the last tick, when it ran unseen
    int m_second = 0;                       // of the minute, as the gauge shows it
};
