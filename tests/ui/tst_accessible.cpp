// What a screen reader gets from our controls and windows: roles, names, texts, states, events.
#include "fakes/accessibleevents.h"
#include "ui/accessible.h"
#include "ui/combobox.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/richpage.h"
#include "ui/shape.h"
#include "ui/textbox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace ui;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    Q_ASSERT(iface && iface->isValid());
    return iface;
}

QString allText(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

// Every character that is drawn has a place inside the control, and the place leads back to it.
void verifyCharacterPlaces(QAccessibleInterface *iface)
{
    QAccessibleTextInterface *text = iface->textInterface();
    const QString all = allText(iface);
    const QRect control = iface->rect();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i] == u'\n' || all[i] == u'\t')
            continue;
        const QRect place = text->characterRect(i);
        QVERIFY2(!place.isEmpty() && control.contains(place.center()),
                 qPrintable(QStringLiteral("character %1 at %2,%3").arg(i).arg(place.x()).arg(place.y())));
        QCOMPARE(text->offsetAtPoint(place.center()), i);
    }
    QVERIFY(text->characterRect(int(all.size())).isNull());
}

// Shows `window` as the active one with the focus on `first`, as a user tabbing from it would
// have it; false when the window never became active.
bool activeWithFocusOn(QWidget &window, QWidget &first)
{
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    first.setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace

class AccessibleTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installAccessibility(); }

    // A label is static text named by what it shows, one line of the name per line.
    void labelReadsLineByLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("time") << "12:45:03 (PM)" << int(Alignment::Left) << "12:45:03 (PM)"
                              << "";
        QTest::newRow("message, CR, centred") << "「昼食」 まで、\r 残り 5分です。" << int(Alignment::Centre)
                                              << "「昼食」 まで、\n 残り 5分です。"
                                              << " 残り 5分です。";
        QTest::newRow("CR LF, right-aligned") << "a\r\nb" << int(Alignment::Right) << "a\nb"
                                              << "b";
        QTest::newRow("empty") << "" << int(Alignment::Left) << ""
                               << "";
    }
    void labelReadsLineByLine()
    {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QString, name);
        QFETCH(QString, secondLine);
        QWidget window;
        window.resize(400, 200);
        Label label(&window);
        label.setGeometry(10, 20, 300, 120);
        label.setBorder(true);
        label.setAlignment(Alignment(alignment));
        label.setText(text);
        window.show();

        QAccessibleInterface *iface = accessible(&label);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(allText(iface), name);
        QCOMPARE(iface->rect(), QRect(label.mapToGlobal(QPoint(0, 0)), label.size()));
        QVERIFY(!iface->state().invisible && !iface->state().focusable);
        int start = 0, end = 0;
        const int second = int(name.indexOf(u'\n')) + 1;
        if (second > 0)
            QCOMPARE(iface->textInterface()->textAtOffset(second, QAccessible::LineBoundary, &start, &end),
                     secondLine);
        verifyCharacterPlaces(iface);
        if (name.isEmpty())
            return;
        // The first line stands where the alignment puts it, inside the one-pixel border.
        const int last = second > 0 ? second - 2 : int(name.size()) - 1;
        const QRect control = iface->rect().adjusted(1, 1, -1, -1);
        const int leftGap = iface->textInterface()->characterRect(0).left() - control.left();
        const int rightGap = control.right() - iface->textInterface()->characterRect(last).right();
        switch (Alignment(alignment)) {
        case Alignment::Left:
            QCOMPARE(leftGap, 0);
            break;
        case Alignment::Centre:
            QVERIFY2(std::abs(leftGap - rightGap) <= 2,
                     qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
            break;
        case Alignment::Right:
            QVERIFY2(rightGap >= 0 && rightGap <= 2, qPrintable(QString::number(rightGap)));
            break;
        }
    }

    // As a QLabel: a new text is a name change, nothing a reader would speak unasked, and an
    // unchanged text or a name given by hand sends nothing at all.
    // A reader's places are the label's own: its line pitch and the face that draws it (a bold
    // Mincho is drawn in another face, whose advances differ).
    void labelCharactersStandWhereTheyAreDrawn()
    {
        QWidget window;
        window.resize(400, 200);
        Label label(&window);
        label.move(10, 20);
        label.setBorder(true);
        label.setFontName(QStringLiteral("IPAMincho"));
        label.setFontSize(12);
        label.setFontBold(true);
        label.setAutoSize(true);
        label.setText(QStringLiteral("12:00:00 (PM)\r昼食"));
        window.show();

        QAccessibleTextInterface *text = accessible(&label)->textInterface();
        const QRect content = accessible(&label)->rect().adjusted(1, 1, -1, -1);
        const int pitch = content.height() / 2;
        QCOMPARE(text->characterRect(0).top(), content.top());
        QCOMPARE(text->characterRect(14).top(), content.top() + pitch); // 昼, the second line
        QVERIFY2(
            std::abs(text->characterRect(12).right() - content.right()) <= 1,
            qPrintable(
                QStringLiteral("%1 against %2").arg(text->characterRect(12).right()).arg(content.right())));
        QCOMPARE(text->offsetAtPoint(text->characterRect(14).center()), 14);
    }

    // A title cut to its width reads whole; the characters left out stand where the "…" does,
    // and a wrapped message's characters where its lines are drawn.
    void aCutOrWrappedLabelReadsWhole()
    {
        QWidget window;
        window.resize(400, 200);
        Label title(&window);
        title.move(10, 20);
        title.setFontName(QStringLiteral("IPAMincho"));
        title.setFontSize(12);
        title.setAutoSize(true);
        title.setWidthLimit(toTwips(160));
        const QString whole = QStringLiteral("第三会議室での定例打ち合わせの開始時刻 まで");
        title.setText(whole);
        Label message(&window);
        message.move(10, 60);
        message.setAutoSize(true);
        message.setWidthLimit(toTwips(120), Label::Overflow::Wrap);
        message.setText(QStringLiteral("「第三会議室での定例」 の時間です。\r 残り 5分です。"));
        window.show();

        QAccessibleInterface *iface = accessible(&title);
        QCOMPARE(iface->text(QAccessible::Name), whole);
        QCOMPARE(allText(iface), whole);
        const QString shown = title.shownLines().front();
        const int ellipsis = int(shown.indexOf(QChar(0x2026)));
        QVERIFY(ellipsis > 0);
        QAccessibleTextInterface *text = iface->textInterface();
        const QRect cutAt = text->characterRect(ellipsis);
        QCOMPARE(text->characterRect(ellipsis + 3), cutAt);
        QVERIFY(text->characterRect(ellipsis - 1).right() < cutAt.left());
        const int ma = int(whole.size()) - 2; // "ま" of " まで", drawn after the "…"
        QVERIFY(text->characterRect(ma).left() > cutAt.right());
        QVERIFY(iface->rect().contains(text->characterRect(int(whole.size()) - 1)));

        iface = accessible(&message);
        QCOMPARE(iface->text(QAccessible::Name),
                 QStringLiteral("「第三会議室での定例」 の時間です。\n 残り 5分です。"));
        QVERIFY(message.shownLines().size() > 2);
        verifyCharacterPlaces(iface);
    }

    void labelTellsANameChangeOnly()
    {
        Label label;
        label.setText(QStringLiteral("12:45:00"));
        accessible(&label);
        fakes::AccessibleEvents recorder;
        label.setText(QStringLiteral("12:45:01"));
        label.setText(QStringLiteral("12:45:01"));
        QCOMPARE(recorder.events.size(), 1);
        QCOMPARE(recorder.events[0].type, QAccessible::NameChanged);
        QCOMPARE(recorder.events[0].object, &label);
        QCOMPARE(recorder.events[0].name, QStringLiteral("12:45:01"));

        label.setAccessibleName(QStringLiteral("時刻"));
        recorder.events.clear();
        label.setText(QStringLiteral("12:45:02"));
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(accessible(&label)->text(QAccessible::Name), QStringLiteral("時刻"));
        QCOMPARE(allText(accessible(&label)), QStringLiteral("12:45:02"));

        label.hide();
        QVERIFY(accessible(&label)->state().invisible);
    }

    // A page is a read-only document whose text is the page's lines in order, tab stops as tabs.
    void pageReadsAsADocument()
    {
        QWidget window;
        window.resize(400, 200);
        RichPage page(&window);
        page.setGeometry(5, 5, 380, 150);
        page.setHtml(QStringLiteral("<style>p { margin: 0; white-space: pre; }</style>"
                                    "<p style='font-size: 22pt'>ソミラ</p><p>\tfor Win95,NT</p>"
                                    "<p style='-qt-paragraph-type: empty'><br/></p>"
                                    "<p>\t\t<b>somira</b>@example.jp</p>"));
        window.show();

        QAccessibleInterface *iface = accessible(&page);
        QCOMPARE(iface->role(), QAccessible::Document);
        QCOMPARE(allText(iface), QStringLiteral("ソミラ\n\tfor Win95,NT\n\n\t\tsomira@example.jp"));
        const QAccessible::State state = iface->state();
        QVERIFY(state.readOnly && state.focusable && state.multiLine && !state.editable);
        verifyCharacterPlaces(iface);
        int start = 0, end = 0;
        QCOMPARE(iface->textInterface()->textAtOffset(5, QAccessible::LineBoundary, &start, &end),
                 QStringLiteral("\tfor Win95,NT\n"));
    }

    // A focused page shows a dotted frame round the part of it that is seen, also where the page
    // reaches beyond its window; unfocused it shows none.
    void aFocusedPageShowsItsFrame_data()
    {
        QTest::addColumn<int>("back"); // the page's back colour
        QTest::newRow("white page") << int(common::rgb(255, 255, 255));
        QTest::newRow("black page") << int(common::rgb(0, 0, 0));
    }
    void aFocusedPageShowsItsFrame()
    {
        QFETCH(int, back);
        QWidget window;
        window.resize(200, 100);
        RichPage page(&window);
        page.setGeometry(10, 10, 400, 60); // its right part lies beyond the window
        page.setBackColor(common::ColourValue(back));
        QLineEdit other(&window);
        other.setGeometry(10, 75, 100, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor backColour = toQColor(common::ColourValue(back));
        auto inkOnEdges = [&] {
            const QImage shot = window.grab().toImage();
            int ink = 0;
            for (int y = 10; y < 70; ++y)
                for (int x : {10, 199}) // the page's left edge and the window's right edge
                    ink += shot.pixelColor(x, y) != backColour;
            return ink;
        };
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(inkOnEdges(), 0);
        page.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(inkOnEdges() > 30); // dotted: every other pixel of both edges
        other.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(inkOnEdges(), 0);
    }

    // Frames are named by their own caption, also inside another frame.
    void framesAreNamedByTheirOwnCaption()
    {
        Frame outer(QStringLiteral("表示"));
        Frame inner(QStringLiteral("時間表示"), &outer);
        QCOMPARE(accessible(&outer)->role(), QAccessible::Grouping);
        QCOMPARE(accessible(&inner)->text(QAccessible::Name), QStringLiteral("時間表示"));
        QCOMPARE(accessible(&outer)->text(QAccessible::Name), QStringLiteral("表示"));
    }

    // A field is named by its captions; its text stays its value. The box round a text box's
    // editor is nameless, so a reader says the name once, on the editor that takes the focus.
    void textBoxesAreNamedByTheirCaptions_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::newRow("single line") << false;
        QTest::newRow("multi-line") << true;
    }
    void textBoxesAreNamedByTheirCaptions()
    {
        QFETCH(bool, multiLine);
        Frame frame(QStringLiteral("日付"));
        Label caption(&frame);
        caption.setText(QStringLiteral("左端"));
        TextBox box(&frame, multiLine ? TextBox::Lines::Multi : TextBox::Lines::Single);
        box.setText(QStringLiteral("120"));
        nameByCaptions(box, {frame.title(), caption.text()});

        QAccessibleInterface *editor = accessible(box.editor());
        QCOMPARE(editor->role(), QAccessible::EditableText);
        QCOMPARE(editor->text(QAccessible::Name), QStringLiteral("日付 左端"));
        QCOMPARE(allText(editor), QStringLiteral("120"));
        QCOMPARE(accessible(&box)->text(QAccessible::Name), QString());
        QCOMPARE(caption.text(), QStringLiteral("左端")); // the caption itself reads as shown
        QCOMPARE(accessible(&caption)->text(QAccessible::Name), QStringLiteral("左端"));
    }

    // Tabbed into, an empty one-line box tells a reader of the focus before anything else: a
    // selection or caret event first makes Orca take the box as known and say nothing of it.
    void anEmptyLineBoxTellsItsFocusFirst()
    {
        QWidget window;
        window.resize(200, 80);
        QLineEdit before(&window);
        TextBox box(&window);
        box.move(0, 40);
        QVERIFY(activeWithFocusOn(window, before));
        fakes::AccessibleEvents recorder;
        QTest::keyClick(&before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box.editor());
        const QList<fakes::AccessibleEvents::Event> told = recorder.about(box.editor());
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.first().type, QAccessible::Focus);
    }

    // A reader is told the characters an edit removed: Qt's multi-line editor alone tells it as many
    // spaces, and Orca says "space" at every Backspace.
    void anEditTellsTheTextItRemoved_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("removed");
        const QKeySequence endBackspace(Qt::Key_End, Qt::Key_Backspace);
        QTest::newRow("Backspace") << true << "1368" << endBackspace << "8";
        QTest::newRow("Delete") << true << "1368" << QKeySequence(Qt::Key_Home, Qt::Key_Delete) << "1";
        QTest::newRow("Japanese") << true << "昼食" << endBackspace << "食";
        QTest::newRow("a line break")
            << true << "ab\ncd" << QKeySequence(Qt::Key_Down, Qt::Key_Home, Qt::Key_Backspace) << "\n";
        QTest::newRow("typed over the selection")
            << true << "1368"
            << QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_A), QKeyCombination(Qt::Key_7)) << "1368";
        QTest::newRow("one-line box") << false << "1368" << endBackspace << "8";
    }
    void anEditTellsTheTextItRemoved()
    {
        QFETCH(bool, multiLine);
        QFETCH(QString, text);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, removed);
        TextBox box(nullptr, multiLine ? TextBox::Lines::Multi : TextBox::Lines::Single);
        box.resize(200, 60);
        box.setText(text);
        fakes::AccessibleEvents recorder;
        QTest::keySequence(box.editor(), keys);
        QStringList told;
        for (const auto &e : recorder.about(box.editor()))
            if (e.type == QAccessible::TextRemoved || e.type == QAccessible::TextUpdated)
                told << e.removed;
        QCOMPARE(told, QStringList{removed});
    }

    void comboBoxesAreNamedByTheirCaptions()
    {
        Frame frame(QStringLiteral("スケジュール 1"));
        ComboBox box(&frame);
        for (const char *hour : {"11", "12", "13"})
            box.addItem(QString::fromLatin1(hour));
        box.setText(QStringLiteral("12"));
        QAccessibleInterface *iface = accessible(&box);
        // Without a caption a combo box is named by its text, as Qt names it on this platform.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("12"));

        nameByCaptions(box, {frame.title(), QStringLiteral("時")});
        QCOMPARE(iface->role(), QAccessible::ComboBox);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("スケジュール 1 時"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("12"));
        box.setText(QStringLiteral("7"));
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("7"));
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("スケジュール 1 時"));
        const QAccessible::State state = iface->state();
        QVERIFY(state.expandable && !state.expanded && state.editable && state.focusable);
        QCOMPARE(iface->childCount(), 2);
        QCOMPARE(iface->child(0)->role(), QAccessible::List);
        QCOMPARE(iface->child(0)->childCount(), 3);
        QCOMPARE(iface->child(1)->role(), QAccessible::EditableText);
        QCOMPARE(iface->indexOfChild(iface->child(1)), 1);
        QCOMPARE(iface->focusChild(), iface->child(1));
    }

    // Captions are joined by one space; line breaks and runs of spaces (also ideographic ones) in
    // a caption become one space, and empty captions drop out.
    void captionsJoinAsSpoken()
    {
        ComboBox box;
        nameByCaptions(box, {QStringLiteral("時間　Font"), QString(), QStringLiteral(" ﾀｲﾄﾙ\r\n1 ")});
        QCOMPARE(box.accessibleName(), QStringLiteral("時間 Font ﾀｲﾄﾙ 1"));
    }

    // A reader hears a caption without its mnemonic: the bracketed letter of Japanese captions
    // goes whole, a Latin caption's "&" alone.
    void captionsReadWithoutTheirMnemonic_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("Japanese, bracketed letter") << "設定(&S)"
                                                    << "設定";
        QTest::newRow("full-width brackets, a space before") << "位置の保存 （&S）"
                                                             << "位置の保存";
        QTest::newRow("Latin caption") << "&Cancel"
                                       << "Cancel";
        QTest::newRow("inside a word") << "Co&lor"
                                       << "Color";
        QTest::newRow("a number after a caption") << "スケジュール 1(&1)"
                                                  << "スケジュール 1";
        QTest::newRow("an ampersand shown") << "A && B"
                                            << "A & B";
        QTest::newRow("brackets without a mnemonic") << "(P)"
                                                     << "(P)";
        QTest::newRow("none") << "日付  Font"
                              << "日付  Font";
    }
    void captionsReadWithoutTheirMnemonic()
    {
        QFETCH(QString, caption);
        QTEST(withoutMnemonic(caption), "spoken");
    }

    // A caption and the label it captions name each other, and no other label takes part; a shape
    // is a nameless part of the picture unless it is a gauge, which is one slider whose value is
    // read when asked, the bars drawn over it left out.
    void captionsAndGaugesAsAReaderSeesThem()
    {
        Form window;
        Label kind(&window), message(&window), loose(&window);
        TextBox box(&window); // a sibling with children of its own
        Shape bar(&window), over(&window), plain(&window);
        new QTimer(&plain); // a child that is no gauge
        setCaptionOf(kind, message);
        int second = 7;
        presentAsGauge(bar, QStringLiteral("秒"), 0, 59, [&second] { return second; }, {&over});

        auto related = [](QObject *o, QAccessible::Relation r) {
            QList<QObject *> found;
            for (const auto &[iface, relation] : accessible(o)->relations(r))
                found << iface->object();
            return found;
        };
        QCOMPARE(related(&kind, QAccessible::Labelled), QList<QObject *>{&message});
        QCOMPARE(related(&message, QAccessible::Label), QList<QObject *>{&kind});
        QCOMPARE(related(&loose, QAccessible::AllRelations), QList<QObject *>{});
        QCOMPARE(related(&message, QAccessible::Labelled), QList<QObject *>{});

        QAccessibleInterface *gauge = accessible(&bar);
        QCOMPARE(gauge->role(), QAccessible::Slider);
        QCOMPARE(gauge->text(QAccessible::Name), QStringLiteral("秒"));
        QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 7);
        second = 75; // out of range: held at the maximum
        QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 59);
        QCOMPARE(accessible(&plain)->role(), QAccessible::Client);
        QVERIFY(!accessible(&plain)->valueInterface());
        QAccessibleInterface *form = accessible(&window);
        QList<QObject *> seen;
        for (int i = 0; i < form->childCount(); ++i)
            seen << form->child(i)->object();
        QCOMPARE(seen, (QList<QObject *>{&kind, &message, &loose, &box, &bar, &plain}));
        QCOMPARE(form->indexOfChild(gauge), 4);
        QCOMPARE(form->indexOfChild(accessible(&plain)), 5);
    }

    // Tabbed into, a combo box tells a reader of its focus and nothing of its field selecting its
    // text (a reader would say the value before the box and "unselected" after it); its list,
    // opened, tells of the item it highlights.
    void aComboBoxTellsItsValueOnceAndItsListTheHighlightedItem()
    {
        QWidget window;
        window.resize(200, 80);
        QLineEdit before(&window);
        ComboBox box(&window);
        box.move(0, 40);
        for (const char *hour : {"11", "12", "13"})
            box.addItem(QString::fromLatin1(hour));
        box.setText(QStringLiteral("12"));
        QVERIFY(activeWithFocusOn(window, before));
        fakes::AccessibleEvents recorder;
        QTest::keyClick(&before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &box);
        QVERIFY(box.lineEdit()->hasSelectedText()); // typing replaces the value, as before
        QList<QAccessible::Event> told;
        for (const auto &e : recorder.events)
            if (e.object == &box || e.object == box.lineEdit())
                told << e.type;
        QCOMPARE(told.count(QAccessible::TextSelectionChanged), 0);
        QCOMPARE(told.count(QAccessible::Focus), 1);

        recorder.events.clear();
        box.showPopup();
        QTRY_VERIFY(!recorder.about(box.view()).isEmpty() &&
                    recorder.about(box.view()).last().type == QAccessible::Focus &&
                    recorder.about(box.view()).last().name == QStringLiteral("12"));
        box.hidePopup();
    }

    // Up and Down move a reader's caret a line, Left and Right a character, Home and End to the
    // line's ends, each telling the reader; a page that opens with an empty line puts the caret on
    // its first text. The page draws no caret and takes no other key.
    void aPageIsReadLineByLineWithTheArrowKeys()
    {
        RichPage page;
        page.resize(300, 200);
        page.setHtml(
            QStringLiteral("<style>p { margin: 0; white-space: pre; }</style>"
                           "<p style='-qt-paragraph-type: empty'><br/></p><p>このソフト</p>"
                           "<p>作者</p><p style='-qt-paragraph-type: empty'><br/></p><p>ご覧ください。</p>"));
        QAccessibleTextInterface *text = accessible(&page)->textInterface();
        // Where the caret stands: its line and its column in it.
        auto at = [text] {
            int start = 0, end = 0;
            const QString line =
                text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end);
            return QStringLiteral("%1|%2").arg(line.trimmed()).arg(text->cursorPosition() - start);
        };
        QCOMPARE(at(), QStringLiteral("このソフト|0"));
        fakes::AccessibleEvents recorder;
        struct Step {
            Qt::Key key;
            const char *at;
        };
        const Step steps[] = {{Qt::Key_Right, "このソフト|1"},
                              {Qt::Key_Down, "作者|1"},
                              {Qt::Key_Down, "|0"},
                              {Qt::Key_Down, "ご覧ください。|0"},
                              {Qt::Key_End, "ご覧ください。|7"},
                              {Qt::Key_Home, "ご覧ください。|0"},
                              {Qt::Key_Up, "|0"},
                              {Qt::Key_Left, "作者|2"}};
        for (const Step &step : steps) {
            QTest::keyClick(&page, step.key);
            QCOMPARE(at(), QString::fromUtf8(step.at));
        }
        QCOMPARE(recorder.ofType(QAccessible::TextCaretMoved).size(), int(std::size(steps)));
        QTest::keyClick(&page, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(text->cursorPosition(), 0);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&page, &enter);
        QVERIFY(!enter.isAccepted()); // goes on to the window and its default button
    }

    // A window is a frame unless it says it is a dialog or an alert; its caption is its name.
    void windowsTakeTheirRole_data()
    {
        QTest::addColumn<int>("role"); // 0: as made
        QTest::newRow("frame") << 0;
        QTest::newRow("dialog") << int(QAccessible::Dialog);
        QTest::newRow("alert") << int(QAccessible::AlertMessage);
    }
    void windowsTakeTheirRole()
    {
        QFETCH(int, role);
        Form form;
        form.setCaption(QStringLiteral("プロパティ"));
        if (role)
            form.setAccessibleRole(QAccessible::Role(role));
        QAccessibleInterface *iface = accessible(&form);
        QCOMPARE(iface->role(), role ? QAccessible::Role(role) : QAccessible::Window);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("プロパティ"));
    }
};

QTEST_MAIN(AccessibleTest)
#include "tst_accessible.moc"
