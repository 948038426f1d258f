#include "forms/QtServices.h"

#include "forms/KeyDelivery.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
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
}

void QtKeystrokes::send(const QList<QKeyCombination>& keys) {
    deliverToFocusedWidget(keys);
}

void QtShell::open(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void QtSleeper::sleep(int milliseconds) {
    QProgressDialog progress(waitText_, QString(), 0, milliseconds);
    progress.setWindowTitle(QObject::tr("Please wait"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    progress.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        progress.setValue(static_cast<int>(clock.elapsed()));
        const int remaining = (milliseconds - static_cast<int>(clock.elapsed()) + 999) / 1000;
        progress.setLabelText(QObject::tr("%1\n%2 s left").arg(waitText_).arg(remaining));
        // Paint, but take no user input: the wait blocks the program like a plain sleep.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(50);
    }
}

QString QtFileChooser::saveFileName(const QString& title, const QString& suggestedName,
                                    const QString& filter) {
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName, filter);
}

void QtProgramEnd::end() {
    QApplication::exit(0);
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
    return services;
}

} // namespace lumen::forms
