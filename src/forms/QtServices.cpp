#include "forms/QtServices.h"

#include "camera/NetworkInterfaces.h"
#include "forms/KeyDelivery.h"
#include "forms/WaitWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QSettings>
#include <QSpacerItem>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <exception>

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

// A short text makes a narrow box, and the window manager then cuts its title short ("KRV-6…mera"):
// the box is made wide enough for the title in bold, with room for the title bar's icon and buttons.
void makeRoomForTitle(QMessageBox& box, const QString& title) {
    constexpr int TitleBarButtonsPx = 110;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont bold = box.font();
    bold.setBold(true);
    const int wanted = QFontMetrics(bold).horizontalAdvance(title) + TitleBarButtonsPx;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

} // namespace

int QtMessageBoxes::MsgBox(const QString& text, int style, const QString& title) {
    QMessageBox box(iconFor(style), title, text);
    makeRoomForTitle(box, title);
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
    if (current_ != Pointer::Default)
        QApplication::restoreOverrideCursor();
    if (pointer == Pointer::Busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (pointer == Pointer::Working)
        QApplication::setOverrideCursor(Qt::BusyCursor);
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

bool QtSleeper::sleepUntil(int milliseconds, const QString& what, const Watch& watch) {
    std::atomic<bool> cancel{false};
    const QDeadlineTimer deadline(milliseconds);
    QEventLoop loop;
    // An error escaping the watch reaches the caller, on this thread, once the worker has ended.
    std::exception_ptr failure;
    const std::unique_ptr<QThread> worker(QThread::create([&watch, &cancel, &failure, deadline] {
        try {
            watch(deadline, cancel);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // Queued: a quit sent before exec() starts would be lost, a queued one is delivered inside it.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    worker->start();

    // A watch that ends at once (the camera is back already) shows nothing; meanwhile, like a plain
    // sleep, the program takes no user input.
    QTimer quietStart;
    quietStart.setSingleShot(true);
    QObject::connect(&quietStart, &QTimer::timeout, &loop, &QEventLoop::quit);
    quietStart.start(QuietStartMs);
    if (!worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    quietStart.stop();

    if (!worker->isFinished()) {
        WaitWindow window(what, milliseconds);
        QObject::connect(&window, &WaitWindow::cancelRequested, [&cancel] { cancel.store(true); });
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &window,
                         [&window, deadline] { window.showTimeLeft(deadline.remainingTime()); });
        tick.start(200);
        // Cancel is clicked with the normal pointer, whatever the handler had set.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
        window.show();
        if (!worker->isFinished())
            loop.exec();
        if (busy)
            QApplication::restoreOverrideCursor();
        // Gone before the program goes on: the windows it covered are drawn again now, not only once
        // the handler that waited has finished (a search or a message may follow at once).
        window.hide();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    worker->wait();
    if (failure)
        std::rethrow_exception(failure);
    return !cancel.load();
}

QString QtFileChooser::saveFileName(const QString& title, const QString& suggestedName,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName, filter);
}

QString QtFileChooser::openFileName(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), title, QString(), filter);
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

QtSearchNetwork::QtSearchNetwork(std::shared_ptr<camera::InterfaceChoice> choice, QString segment)
    : choice_(std::move(choice)), segment_(std::move(segment)) {}

std::vector<SearchNetwork::Interface> QtSearchNetwork::interfaces() const {
    std::vector<Interface> usable;
    if (!segment_.isEmpty())
        return usable;
    for (const camera::LanInterface& nic : camera::usableInterfaces())
        usable.push_back({nic.name, nic.address});
    return usable;
}

Services qtServices(camera::CameraAccessFactory cameras, std::shared_ptr<SearchNetwork> network) {
    Services services;
    services.messages = std::make_shared<QtMessageBoxes>();
    services.pointer = std::make_shared<QtMousePointer>();
    services.keys = std::make_shared<QtKeystrokes>();
    services.shell = std::make_shared<QtShell>();
    services.sleeper = std::make_shared<QtSleeper>();
    services.executor = std::make_shared<tasks::WorkerThreads>();
    services.programEnd = std::make_shared<QtProgramEnd>();
    services.cameras = std::move(cameras);
    services.files = std::make_shared<QtFileChooser>();
    services.settings = std::make_shared<QtSettingsStore>();
    services.subnets = std::make_shared<QtLocalSubnets>();
    services.network = std::move(network);
    return services;
}

} // namespace lumen::forms
