#pragma once
// The services as the real program uses them, on top of Qt.

#include "camera/InterfaceChoice.h"
#include "forms/Services.h"

class QSettings;

namespace lumen::forms {

class QtMessageBoxes final : public MessageBoxes {
public:
    int MsgBox(const QString& text, int style, const QString& title) override;
};

class QtMousePointer final : public MousePointer {
public:
    ~QtMousePointer() override;
    void set(Pointer pointer) override;
    Pointer current() const override { return current_; }

private:
    Pointer current_ = Pointer::Default;
};

class QtKeystrokes final : public Keystrokes {
public:
    void send(const QList<QKeyCombination>& keys) override;
};

class QtShell final : public Shell {
public:
    void open(const QString& url) override;
};

// Runs the watch on a worker thread while the windows stay painted. A wait that lasts longer than a
// moment shows a WaitWindow, application-modal like a message box: the time left and Cancel are the
// only things the user can use until the watch has returned.
class QtSleeper final : public Sleeper {
public:
    bool sleepUntil(int milliseconds, const QString& what, const Watch& watch) override;

    // A watch that ends within this time shows no window at all (no flash).
    static constexpr int QuietStartMs = 250;
};

class QtFileChooser final : public FileChooser {
public:
    QString saveFileName(const QString& title, const QString& suggestedName, const QString& filter) override;
    QString openFileName(const QString& title, const QString& filter) override;
};

class QtProgramEnd final : public ProgramEnd {
public:
    void end() override;
};

// Settings in the user's own configuration file (QSettings' native place for this program), or in
// the file given.
class QtSettingsStore final : public SettingsStore {
public:
    QtSettingsStore();
    explicit QtSettingsStore(const QString& iniFile);
    ~QtSettingsStore() override;
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    std::unique_ptr<QSettings> settings_;
};

// The subnets of this computer's IPv4 interfaces that are up, loopback left out.
class QtLocalSubnets final : public LocalSubnets {
public:
    std::vector<Subnet> subnets() const override;
};

// This computer's usable interfaces, and the choice the program's camera factory reads.
class QtSearchNetwork final : public SearchNetwork {
public:
    // segment: the simulator's endpoint as the user gave it, "" on the real network.
    QtSearchNetwork(std::shared_ptr<camera::InterfaceChoice> choice, QString segment);
    QString segment() const override { return segment_; }
    std::vector<Interface> interfaces() const override;
    QStringList chosen() const override { return choice_->names(); }
    void choose(const QStringList& names) override { choice_->choose(names); }

private:
    std::shared_ptr<camera::InterfaceChoice> choice_;
    QString segment_;
};

// The program's bundle; the camera factory and where it searches are the caller's choice (LAN or
// simulator segment).
Services qtServices(camera::CameraAccessFactory cameras, std::shared_ptr<SearchNetwork> network);

} // namespace lumen::forms
