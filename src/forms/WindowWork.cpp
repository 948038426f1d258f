/*
 * Ties one window's background work to the application: each start abandons earlier work and
 * counts the new work with the application, which is uncounted once when it ends or is abandoned.
 */
#include "forms/WindowWork.h"

#include "forms/Form.h"

namespace lumen::forms {

namespace {

// Bundles built without an executor (a test's own) run their work inline.
std::shared_ptr<tasks::Executor> executorOf(const Services& services) {
    return services.executor ? services.executor : std::make_shared<tasks::InlineExecutor>();
}

} // namespace

WindowWork::WindowWork(Form& window)
    : app_(window.app()),
      runner_(executorOf(window.app().services()), window.app().services().cameras, &window) {
    // Results come back through the application's guard.
    runner_.setDelivery([&app = app_](const std::function<void()>& call) { app.guard(call); });
}

WindowWork::~WindowWork() {
    abandon();
}

void WindowWork::start(tasks::BackgroundRunner::Work work, tasks::BackgroundRunner::Ended ended) {
    abandon();
    app_.backgroundWorkStarted();
    counted_ = true;
    // With no ended handler, a failure is rethrown so that it is not lost.
    runner_.start(std::move(work), [this, ended = std::move(ended)](std::exception_ptr failure) {
        uncount();
        if (ended)
            ended(failure);
        else if (failure)
            std::rethrow_exception(failure);
    });
}

void WindowWork::abandon() {
    runner_.abandon();
    uncount();
}

void WindowWork::uncount() {
    // counted_ makes this run at most once per start, so an end after abandon, or the destructor,
    // never reports the end twice.
    if (!counted_)
        return;
    counted_ = false;
    app_.backgroundWorkEnded();
}

} // namespace lumen::forms
