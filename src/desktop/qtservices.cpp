// The desktop bell and Qt's standard dialogs behind the service interfaces.
#include "desktop/qtservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QValidator>

#include <canberra.h>

#include <climits>

#include <pthread.h>

namespace desktop {

// ---- beep

namespace {

// The sound library and the codecs it brings take about 0.2 MB and a few milliseconds to load;
// most runs never ring an alarm, so it is loaded at the first beep (on the sound thread) and kept.
struct Canberra {
    decltype(&ca_context_create) create = nullptr;
    decltype(&ca_context_destroy) destroy = nullptr;
    decltype(&ca_context_change_props) changeProps = nullptr;
    decltype(&ca_context_play) play = nullptr;
};

// The library's functions, or null when it cannot be loaded.
const Canberra *canberra()
{
    static const Canberra loaded = [] {
        QLibrary library(QStringLiteral("canberra"), 0); // stays loaded: QLibrary does not unload
        if (!library.load())
            return Canberra{};
        Canberra c;
        c.create = reinterpret_cast<decltype(c.create)>(library.resolve("ca_context_create"));
        c.destroy = reinterpret_cast<decltype(c.destroy)>(library.resolve("ca_context_destroy"));
        c.changeProps = reinterpret_cast<decltype(c.changeProps)>(library.resolve("ca_context_change_props"));
        c.play = reinterpret_cast<decltype(c.play)>(library.resolve("ca_context_play"));
        return c.create && c.destroy && c.changeProps && c.play ? c : Canberra{};
    }();
    return loaded.create ? &loaded : nullptr;
}

} // namespace

CanberraBell::CanberraBell()
{
    const Canberra *ca = canberra();
    if (!ca || ca->create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return;
    }
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    if (!name.isEmpty())
        ca->changeProps(m_context, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
}

CanberraBell::~CanberraBell()
{
    if (m_context)
        canberra()->destroy(m_context);
}

bool CanberraBell::ring()
{
    // ca_context_play queues the sound and reports at once when there is no sound service or no
    // sound for the event.
    return m_context &&
           canberra()->play(m_context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION, "アラーム",
                            CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr) == CA_SUCCESS;
}

BackgroundBeeper::BackgroundBeeper(MakeBell makeBell, std::function<void()> unanswered)
    : m_makeBell(std::move(makeBell)), m_unanswered(std::move(unanswered))
{}

BackgroundBeeper::~BackgroundBeeper()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundBeeper::beep()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_pending;
    }
    if (m_starting)
        return;
    if (m_thread.joinable()) {
        m_wake.notify_one();
        return;
    }
    // Started once the handler that beeps is over, the alarm window it shows on its way to the
    // screen: loading the library beside it would slow the window down.
    m_starting = true;
    QTimer::singleShot(0, &m_home, [this] {
        m_starting = false;
        m_thread = std::thread([this] { run(); });
    });
}

void BackgroundBeeper::defaultBell()
{
    QApplication::beep();
}

void BackgroundBeeper::run()
{
    ::pthread_setname_np(::pthread_self(), "somira-sound");
    std::unique_ptr<Bell> bell = m_makeBell();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending > 0 || m_stopping; });
        if (m_stopping)
            break;
        --m_pending;
        lock.unlock();
        // The X bell goes through Qt's connection to the display, which belongs to its own thread.
        if (!bell || !bell->ring())
            QMetaObject::invokeMethod(&m_home, m_unanswered, Qt::QueuedConnection);
        lock.lock();
    }
    lock.unlock();
    bell.reset(); // on the thread that made it
}

// ---- font picker

namespace {

// QFontDialog takes whole sizes only: an integer validator on its size box, and the size read back
// as an integer (a fraction reads as 0). This gives the box a decimal validator and keeps the typed
// size on the sample font, which is the font the dialog hands back on OK.
class FractionalFontSize final : public QObject {
public:
    FractionalFontSize(QFontDialog *dialog, qreal size) : QObject(dialog), m_size(size)
    {
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (qobject_cast<const QIntValidator *>(edit->validator()))
                m_sizeEdit = edit;
        }
        m_sample = dialog->findChild<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"));
        if (!m_sizeEdit || !m_sample)
            return; // a dialog of another make: leave it as it is

        auto *validator = new QDoubleValidator(1, 512, 2, m_sizeEdit);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        m_sizeEdit->setValidator(validator);
        m_sizeEdit->setObjectName(QStringLiteral("somira_fontSizeEdit"));
        {
            const QSignalBlocker blocker(m_sizeEdit);
            m_sizeEdit->setText(QString::number(m_size));
        }
        applyToSample();

        // Both run after the dialog's own handlers, which were connected first.
        connect(m_sizeEdit, &QLineEdit::textChanged, this, &FractionalFontSize::onSizeText);
        connect(dialog, &QFontDialog::currentFontChanged, this, &FractionalFontSize::onFontChanged);
    }

private:
    std::optional<qreal> typedSize() const
    {
        bool ok = false;
        const qreal size = QLocale::c().toDouble(m_sizeEdit->text(), &ok);
        return ok && size >= 1 ? std::optional(size) : std::nullopt;
    }

    void onSizeText()
    {
        if (const auto size = typedSize()) {
            m_size = *size;
            applyToSample();
        }
    }

    // A new face or style: the dialog rebuilt the sample from its whole size, and wrote "0" into the
    // box when the typed size had a fraction.
    void onFontChanged()
    {
        if (const auto size = typedSize()) {
            m_size = *size;
        } else if (m_sizeEdit->text() == QLatin1String("0")) {
            const QSignalBlocker blocker(m_sizeEdit);
            m_sizeEdit->setText(QString::number(m_size));
        }
        applyToSample();
    }

    void applyToSample()
    {
        QFont font = m_sample->font();
        if (font.pointSizeF() != m_size) {
            font.setPointSizeF(m_size);
            m_sample->setFont(font);
        }
    }

    qreal m_size;
    QLineEdit *m_sizeEdit = nullptr;
    QLineEdit *m_sample = nullptr;
};

// The face's own name of the style nearest to bold/italic; of equals the shortest name, so plain
// "Bold Oblique" before "Condensed Bold Oblique". The dialog finds a font's style by name, and for a
// font without a style name it looks for a translated one ("太字"), which no face carries.
QString styleNameFor(const QString &face, bool bold, bool italic)
{
    QString best;
    int bestScore = INT_MAX;
    const int wantedWeight = bold ? QFont::Bold : QFont::Normal;
    for (const QString &style : QFontDatabase::styles(face)) {
        const QFont candidate = QFontDatabase::font(face, style, 12);
        if (candidate.italic() != italic) // italic or oblique
            continue;
        const int score = qAbs(candidate.weight() - wantedWeight) * 1000 + int(style.size());
        if (score < bestScore) {
            bestScore = score;
            best = style;
        }
    }
    return best;
}

QFont fontOf(const std::optional<FontChoice> &preset)
{
    QFont font = QApplication::font();
    if (preset) {
        font = QFont(preset->face);
        if (preset->size > 0)
            font.setPointSizeF(preset->size);
        font.setBold(preset->bold);
        font.setItalic(preset->italic);
    }
    // The dialog lists installed families only: a face known by another name (the designs'
    // ＭＳ Ｐゴシック of every control, mapped to an IPA face) would leave it on the first family of
    // its list in that family's first style, often bold italic. It opens on the face that draws it.
    if (!QFontDatabase::hasFamily(font.family()))
        font.setFamily(QFontInfo(font).family());
    font.setStyleName(styleNameFor(font.family(), font.bold(), font.italic()));
    return font;
}

qreal pointSizeOf(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
}

} // namespace

std::optional<FontChoice> DialogFontPicker::pick(QWidget *parent, const std::optional<FontChoice> &preset)
{
    QFontDialog dialog(parent);
    // Qt's own dialog in every desktop; no filter options: screen and printer (scalable and bitmap) fonts.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    const QFont initial = fontOf(preset);
    dialog.setCurrentFont(initial);
    // No effects (strikeout, underline): the choice is face, size, bold and italic. Their place stays,
    // for the sample beside them takes its height from their row and would shrink to nothing.
    for (QGroupBox *group : dialog.findChildren<QGroupBox *>()) {
        if (group->findChild<QCheckBox *>()) {
            QSizePolicy policy = group->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            group->setSizePolicy(policy);
            group->hide();
        }
    }
    new FractionalFontSize(&dialog, pointSizeOf(initial));

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = dialog.selectedFont();
    return FontChoice{chosen.family(), float(pointSizeOf(chosen)), chosen.bold(), chosen.italic()};
}

// ---- colour picker

std::optional<common::ColourValue> DialogColourPicker::pick(QWidget *parent, common::ColourValue initial)
{
    QColorDialog dialog(parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog); // translated and alike on every desktop
    dialog.setCurrentColor(QColor(common::redOf(initial), common::greenOf(initial), common::blueOf(initial)));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QColor chosen = dialog.selectedColor();
    return common::rgb(chosen.red(), chosen.green(), chosen.blue());
}

// ---- message box

bool DialogMessageBox::askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void DialogMessageBox::tell(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void DialogMessageBox::notice(QWidget *parent, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show(); // transient for its parent's window, which the window manager keeps it above
    // In front and focused, even when the window it is about took the focus after it was asked
    // for: a reader speaks the window that comes to the focus.
    box->raise();
    box->activateWindow();
}

} // namespace desktop
