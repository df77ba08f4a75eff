// Start-up of ソミラ: the application, its fonts and translations, then the clock window.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel placeholder(QStringLiteral("ソミラ"));
    placeholder.setWindowTitle(QStringLiteral("ソミラ"));
    placeholder.show();
    return app.exec();
}
