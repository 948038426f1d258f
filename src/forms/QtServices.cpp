#include "forms/QtServices.h"

#include "forms/KeyDelivery.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QProgressDialog>
#include <QSettings>
#include <QThread>
#include <QUrl>

namespace lumen::forms {

namespace {

QMessageBox::Icon iconFor(int style) {
    switch (style & 0x70) {
    case msgbox::Critical:
        return QMessageBox::Critical;
    case msgbox::Question:
        return QMessageBox::Question;
    case msgbox::Exclamation:
        return QMessageBox::Warning;
    case msgbox::Information:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtMessageBoxes::MsgBox(const QString& text, int style, const QString& title) {
    QMessageBox box(iconFor(style), title, text);
    switch (style & 0x7) {
    case msgbox::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case msgbox::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    // A message box is read with the normal pointer, whatever the handler had set.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    switch (answer) {
    case QMessageBox::Cancel:
        return msgbox::AnswerCancel;
    case QMessageBox::Yes:
        return msgbox::AnswerYes;
    case QMessageBox::No:
        return msgbox::AnswerNo;
    default:
        return msgbox::AnswerOk;
    }
}

QtMousePointer::~QtMousePointer() {
    set(Pointer::Default);
}

void QtMousePointer::set(Pointer pointer) {
    if (pointer == current_)
        return;
    if (pointer == Pointer::Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    current_ = pointer;
    // The handler that asked for the busy pointer blocks next: the window system must get the new
    // pointer (and whatever the window has just drawn, e.g. a status line) now, not afterwards.
    // No user input is taken meanwhile.
    if (pointer == Pointer::Busy)
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtKeystrokes::send(const QList<QKeyCombination>& keys) {
    deliverToFocusedWidget(keys);
}

void QtShell::open(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void QtSleeper::sleep(int milliseconds) {
    const auto label = [this](int remainingMs) {
        return QObject::tr("%1\n%2 s left").arg(waitText_).arg((remainingMs + 999) / 1000);
    };
    // The label has its two lines from the start, so the window keeps one size while it counts.
    QProgressDialog progress(label(milliseconds), QString(), 0, milliseconds);
    progress.setWindowTitle(QObject::tr("Please wait"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress.setFixedSize(progress.sizeHint());
    progress.setMinimumDuration(0);
    progress.setValue(0);
    progress.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        progress.setValue(static_cast<int>(clock.elapsed()));
        progress.setLabelText(label(milliseconds - static_cast<int>(clock.elapsed())));
        // Paint, but take no user input: the wait blocks the program like a plain sleep.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(50);
    }
    // Gone before the program goes on: the windows it covered are drawn again now, not only once
    // the handler that waited has finished (a second wait or a new search may follow at once).
    progress.hide();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString QtFileChooser::saveFileName(const QString& title, const QString& suggestedName,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName, filter);
}

void QtProgramEnd::end() {
    QApplication::exit(0);
}

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Lumenstride"), QStringLiteral("lumenstride"))) {}

QtSettingsStore::QtSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

QtSettingsStore::~QtSettingsStore() = default;

QVariant QtSettingsStore::value(const QString& key) const {
    return settings_->value(key);
}

void QtSettingsStore::setValue(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    // Written at once: the program may end through a path that never returns to the event loop.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        qWarning("The settings could not be written to %s.", qPrintable(settings_->fileName()));
}

void QtSettingsStore::remove(const QString& key) {
    settings_->remove(key);
    settings_->sync();
}

std::vector<LocalSubnets::Subnet> QtLocalSubnets::subnets() const {
    std::vector<Subnet> found;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && entry.prefixLength() >= 0)
                found.emplace_back(entry.ip(), entry.prefixLength());
    }
    return found;
}

Services qtServices(camera::CameraAccessFactory cameras, const QString& waitText) {
    Services services;
    services.messages = std::make_shared<QtMessageBoxes>();
    services.pointer = std::make_shared<QtMousePointer>();
    services.keys = std::make_shared<QtKeystrokes>();
    services.shell = std::make_shared<QtShell>();
    services.sleeper = std::make_shared<QtSleeper>(waitText);
    services.programEnd = std::make_shared<QtProgramEnd>();
    services.cameras = std::move(cameras);
    services.files = std::make_shared<QtFileChooser>();
    services.settings = std::make_shared<QtSettingsStore>();
    services.subnets = std::make_shared<QtLocalSubnets>();
    return services;
}

} // namespace lumen::forms
