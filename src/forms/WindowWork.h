#pragma once
// A window's background work (tasks/BackgroundRunner.h) with the window's services: the executor and
// the camera factory the program or the test injected. Every report and the end run as the window's
// handlers do (an error that escapes is shown, FormApplication::guard), and the work counts in
// FormApplication::backgroundWork from its start until its end has reached the window or the window
// abandoned it. A window holds one as a member; its reports stop with the window.
// User-interface thread only; with the test recorders the work runs inline, before start() returns.

#include "tasks/BackgroundRunner.h"

namespace lumen::forms {

class Form;
class FormApplication;

class WindowWork {
public:
    explicit WindowWork(Form& window);
    ~WindowWork();
    WindowWork(const WindowWork&) = delete;
    WindowWork& operator=(const WindowWork&) = delete;

    // Starts `work`, abandoning any still in hand. Without `ended`, an error that escaped the work is
    // shown like a handler's.
    void start(tasks::BackgroundRunner::Work work, tasks::BackgroundRunner::Ended ended = {});
    void cancel() { runner_.cancel(); }
    // Nothing more of the work in hand reaches the window.
    void abandon();
    bool running() const { return runner_.running(); }
    bool cancelled() const { return runner_.cancelled(); }

private:
    void uncount();

    FormApplication& app_;
    tasks::BackgroundRunner runner_;
    bool counted_ = false;
};

} // namespace lumen::forms
