// The real services: the desktop's bell and Qt's standard font, colour and message dialogs.
#pragma once

#include "desktop/services.h"

struct ca_context;

namespace desktop {

// The desktop's "bell" event sound through the sound service; the X bell when no sound service
// answers. The sound context is made at the first beep and kept.
class CanberraBeeper final : public Beeper {
public:
    CanberraBeeper() = default;
    CanberraBeeper(const CanberraBeeper &) = delete;
    CanberraBeeper &operator=(const CanberraBeeper &) = delete;
    ~CanberraBeeper() override;

    void beep() override;

private:
    ca_context *m_context = nullptr;
    bool m_triedContext = false;
};

// QFontDialog (Qt's own widget, not a native one) listing every font, without effects, taking and
// giving sizes with fractions.
class DialogFontPicker final : public FontPicker {
public:
    std::optional<FontChoice> pick(QWidget *parent, const std::optional<FontChoice> &preset) override;
};

class DialogColourPicker final : public ColourPicker {
public:
    std::optional<common::ColourValue> pick(QWidget *parent, common::ColourValue initial) override;
};

class DialogMessageBox final : public MessageBox {
public:
    bool askYesNo(QWidget *parent, const QString &title, const QString &text) override;
    void tell(QWidget *parent, const QString &title, const QString &text) override;
    void notice(QWidget *parent, const QString &title, const QString &text) override;
};

} // namespace desktop
