/*
 * Gives the recorders their bodies: each call notes what the windows asked for, then answers at
 * once from what the test queued or set.
 */
#include "forms/RecordingServices.h"

#include "forms/KeyDelivery.h"

#include <algorithm>

namespace lumen::forms {

int RecordingMessageBoxes::MsgBox(const QString& text, int style, const QString& title) {
    shown.push_back({text, style, title});
    // With nothing queued, every box answers OK, even a YesNo box, which then returns AnswerOk (1)
    // rather than Yes or No.
    if (answers_.empty())
        return msgbox::AnswerOk;
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

QVariant MemorySettingsStore::value(const QString& key) const {
    const auto found = values.find(key);
    return found == values.end() ? QVariant() : found->second;
}

void RecordingMousePointer::set(Pointer pointer) {
    history.push_back(pointer);
    current_ = pointer;
}

bool RecordingSleeper::sleepUntil(int milliseconds, const QString& what, const Watch& watch) {
    sleeps.push_back(milliseconds);
    waitTexts << what;
    // The cancel request is read into this wait and then cleared, so only this one wait sees it.
    const std::atomic<bool> cancel{cancelNext_};
    cancelNext_ = false;
    // The deadline is the asked wait divided by speedUp (at least 1), capped at realLimitMs: 60000
    // ms with speedUp 100 gives 600 ms, while with speedUp 1 it is cut to 8000.
    watch(QDeadlineTimer(std::min(milliseconds / std::max(speedUp, 1), realLimitMs)), cancel);
    return !cancel.load();
}

void RecordingKeystrokes::send(const QList<QKeyCombination>& keys) {
    sent.push_back(keys);
    deliverToFocusedWidget(keys);
}

void RecordingExecutor::execute(std::function<void()> work) {
    ++runs;
    if (onWorkerThreads)
        threads_.execute(std::move(work));
    else
        work();
}

} // namespace lumen::forms
