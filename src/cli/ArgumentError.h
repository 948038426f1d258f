#pragma once
// A command-line argument the program cannot use. description() is the sentence shown on stderr,
// saying what is wrong and what to give instead.

#include <QString>
#include <stdexcept>

namespace lumen::cli {

class ArgumentError : public std::runtime_error {
public:
    explicit ArgumentError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    const QString& description() const noexcept { return description_; }

private:
    QString description_;
};

} // namespace lumen::cli
