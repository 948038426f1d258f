#pragma once
// A control array: controls of one kind addressed by index, as in txtWirelessWepKey(3). Each
// element's object name is the array's name followed by its index ("txtWirelessWepKey3").

#include <QString>
#include <map>
#include <stdexcept>
#include <vector>

namespace lumen::forms {

template <class Control> class ControlArray {
public:
    explicit ControlArray(QString name) : name_(std::move(name)) {}

    // Adds the element with this index and names it.
    Control* add(int index, Control* control) {
        control->setObjectName(name_ + QString::number(index));
        elements_[index] = control;
        return control;
    }
    Control& operator()(int index) const {
        const auto it = elements_.find(index);
        if (it == elements_.end())
            throw std::out_of_range("control array " + name_.toStdString() + " has no element " +
                                    std::to_string(index));
        return *it->second;
    }
    std::vector<int> indices() const {
        std::vector<int> all;
        for (const auto& [index, control] : elements_)
            all.push_back(index);
        return all;
    }
    const QString& name() const { return name_; }

private:
    QString name_;
    std::map<int, Control*> elements_;
};

} // namespace lumen::forms
