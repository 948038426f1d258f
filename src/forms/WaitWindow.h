#pragma once
// The window the program shows while it waits for a camera (QtSleeper): what it waits for, a bar and
// the seconds left, and Cancel. Cancel, Escape and the close box all ask to stop; the window stays
// until its owner closes it, so nothing behind it can be used before the wait has really ended.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumen::forms {

class WaitWindow final : public QDialog {
    Q_OBJECT
public:
    WaitWindow(const QString& what, int milliseconds);

    // Shows how much of the wait is left (never less than 0).
    void showTimeLeft(qint64 remainingMs);

signals:
    void cancelRequested();

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void requestCancel();

    int totalMs_;
    QLabel* LblWait;
    QProgressBar* PrgWait;
    QLabel* LblTimeLeft;
    QPushButton* CmdCancel;
};

} // namespace lumen::forms
