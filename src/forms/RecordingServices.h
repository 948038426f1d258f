#pragma once
// Recorders of every service, for tests and the scenario runner: they note what the windows asked
// for and answer at once, so a test can check messages, pointer changes, keystrokes, opened URLs,
// sleeps, files chosen and the end of the program without a person or a real browser; settings stay
// in memory.

#include "forms/Services.h"

#include <QStringList>
#include <deque>
#include <map>
#include <vector>

namespace lumen::forms {

struct RecordedMessage {
    QString text;
    int style = 0;
    QString title;
};

class RecordingMessageBoxes final : public MessageBoxes {
public:
    int MsgBox(const QString& text, int style, const QString& title) override;
    // Answers given to the next message boxes, in order; OK once the queue is empty.
    void queueAnswer(int answer) { answers_.push_back(answer); }
    std::vector<RecordedMessage> shown;

private:
    std::deque<int> answers_;
};

class RecordingMousePointer final : public MousePointer {
public:
    void set(Pointer pointer) override;
    Pointer current() const override { return current_; }
    std::vector<Pointer> history; // every set() call, in order

private:
    Pointer current_ = Pointer::Default;
};

// Records the keys and, like the real service, delivers them to the focused control.
class RecordingKeystrokes final : public Keystrokes {
public:
    void send(const QList<QKeyCombination>& keys) override;
    std::vector<QList<QKeyCombination>> sent;
};

class RecordingShell final : public Shell {
public:
    void open(const QString& url) override { opened.push_back(url); }
    std::vector<QString> opened;
};

// Records each wait with its upper bound and runs its watch at once, on the calling thread (a test
// drives one thread), with the deadline cut to realLimitMs so that a camera that never comes back
// costs a test seconds, not a minute. A test that sets speedUp runs the waits that much faster: with
// 100, a minute's wait lasts 0.6 s, and a camera made to restart in 25000 / 100 ms stands for one
// that takes 25 s.
class RecordingSleeper final : public Sleeper {
public:
    bool sleepUntil(int milliseconds, const QString& what, const Watch& watch) override;
    // The user cancels the next wait (its watch sees `cancel` set from the start).
    void cancelNextWait() { cancelNext_ = true; }

    std::vector<int> sleeps; // the upper bound of every wait, in order, as the program asked
    QStringList waitTexts;   // what each wait said it waited for
    int realLimitMs = 8000;
    int speedUp = 1;

private:
    bool cancelNext_ = false;
};

class RecordingProgramEnd final : public ProgramEnd {
public:
    void end() override { ++ends; }
    int ends = 0;
};

// Answers save and open dialogs alike with the queued paths, in order, then as if cancelled.
class RecordingFileChooser final : public FileChooser {
public:
    QString saveFileName(const QString& title, const QString&, const QString&) override {
        return answer(title);
    }
    QString openFileName(const QString& title, const QString&) override { return answer(title); }
    void queueFileName(const QString& path) { answers_.push_back(path); }
    std::vector<QString> asked; // the titles of the dialogs, in order

private:
    QString answer(const QString& title) {
        asked.push_back(title);
        if (answers_.empty())
            return {};
        const QString path = answers_.front();
        answers_.pop_front();
        return path;
    }
    std::deque<QString> answers_;
};

// Settings kept in memory: a test that builds a second program with the same store sees what the
// first one remembered, as the next run of the program would.
class MemorySettingsStore final : public SettingsStore {
public:
    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override { values[key] = value; }
    void remove(const QString& key) override { values.erase(key); }
    std::map<QString, QVariant> values;
};

// Subnets the test names; none until it does.
class FixedSubnets final : public LocalSubnets {
public:
    std::vector<Subnet> subnets() const override { return list; }
    std::vector<Subnet> list;
};

// Interfaces the test names (none until it does), or a segment when it names one; the choice is
// kept as made.
class FixedNetwork final : public SearchNetwork {
public:
    QString segment() const override { return segmentName; }
    std::vector<Interface> interfaces() const override { return list; }
    QStringList chosen() const override { return choice; }
    void choose(const QStringList& names) override { choice = names; }
    QString segmentName;
    std::vector<Interface> list;
    QStringList choice;
};

// Runs the windows' background work inline, so that a click has its whole result when it returns, and
// counts the runs. A test of what happens while work is in hand (Cancel, a window closed meanwhile)
// sets onWorkerThreads and lets the events run until the window says it is done.
class RecordingExecutor final : public tasks::Executor {
public:
    void execute(std::function<void()> work) override;
    bool runsInline() const override { return !onWorkerThreads; }
    bool onWorkerThreads = false;
    int runs = 0;

private:
    tasks::WorkerThreads threads_;
};

// One recorder of each kind, with typed access for the checks.
struct RecordingServices {
    std::shared_ptr<RecordingMessageBoxes> messages = std::make_shared<RecordingMessageBoxes>();
    std::shared_ptr<RecordingMousePointer> pointer = std::make_shared<RecordingMousePointer>();
    std::shared_ptr<RecordingKeystrokes> keys = std::make_shared<RecordingKeystrokes>();
    std::shared_ptr<RecordingShell> shell = std::make_shared<RecordingShell>();
    std::shared_ptr<RecordingSleeper> sleeper = std::make_shared<RecordingSleeper>();
    std::shared_ptr<RecordingProgramEnd> programEnd = std::make_shared<RecordingProgramEnd>();
    std::shared_ptr<RecordingFileChooser> files = std::make_shared<RecordingFileChooser>();
    std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
    std::shared_ptr<FixedSubnets> subnets = std::make_shared<FixedSubnets>();
    std::shared_ptr<FixedNetwork> network = std::make_shared<FixedNetwork>();
    std::shared_ptr<RecordingExecutor> executor = std::make_shared<RecordingExecutor>();

    Services bundle(camera::CameraAccessFactory cameras) const {
        return Services{messages,           pointer, keys,     shell,   sleeper, programEnd,
                        std::move(cameras), files,   settings, subnets, network, executor};
    }
};

} // namespace lumen::forms
