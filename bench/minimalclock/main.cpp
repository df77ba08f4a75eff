// The smallest Qt Widgets clock: a label with the date and time, refreshed by a 1000 ms timer.
//   minimalclock            the date and time in the default face, one label
//   minimalclock --faces    what ソミラ's window shows (date, weekday, time, two schedule rows), one
//                           label each, in the faces and sizes it shows them in: the least a Qt
//                           Widgets program pays to put those Japanese faces on the screen
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <array>
#include <cstring>

namespace {

// `window` shown with `show()`'s texts, and `show()` again every 1000 ms.
template<class Show> int shownEverySecond(QWidget &window, const Show &show)
{
    show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &window, show);
    timer.start(1000);
    window.show();
    return QApplication::exec();
}

int plainClock()
{
    QLabel label;
    label.setWindowTitle(QStringLiteral("minimalclock"));
    label.setMargin(8);
    const auto show = [&label] {
        label.setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    return shownEverySecond(label, show);
}

int clockInTheFaces()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimalclock"));
    auto *rows = new QVBoxLayout(&window);
    const auto label = [rows](const QString &family, int points, bool bold, const QString &text = {}) {
        auto *l = new QLabel(text);
        QFont font(family, points);
        font.setBold(bold);
        l->setFont(font);
        rows->addWidget(l);
        return l;
    };
    const QString mincho = QStringLiteral("IPAMincho");
    QLabel *date = label(mincho, 15, false);
    QLabel *weekday = label(QStringLiteral("IPAPGothic"), 12, true);
    QLabel *time = label(mincho, 12, false);
    std::array<QLabel *, 2> countdowns{};
    const std::array<QString, 2> titles{QStringLiteral("昼食 まで"), QStringLiteral("学校の終わり まで")};
    for (size_t i = 0; i < countdowns.size(); ++i) {
        label(mincho, 12, false, titles[i]);
        countdowns[i] = label(mincho, 12, false);
    }
    const auto show = [&] {
        const QDateTime now = QDateTime::currentDateTime();
        date->setText(now.toString(QStringLiteral("yyyy年MM月dd日")));
        weekday->setText(QLocale(QLocale::Japanese).toString(now.date(), QStringLiteral("dddd")));
        time->setText(now.toString(QStringLiteral("hh:mm:ss (AP)")));
        const qint64 left = (now.secsTo(QDateTime(now.date(), QTime(12, 45))) % 86400 + 86400) % 86400;
        for (QLabel *countdown : countdowns)
            countdown->setText(QTime(0, 0).addSecs(int(left)).toString(QStringLiteral("hh:mm:ss")));
    };
    return shownEverySecond(window, show);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return argc > 1 && std::strcmp(argv[1], "--faces") == 0 ? clockInTheFaces() : plainClock();
}
