#pragma once

#include <QString>

#include <utility>

// What a step that can fail returns: whether it worked, the reason in words the
// user can read when it did not, and the value it made when it did.
template <typename T = void> struct Result {
    bool ok = false;
    QString error;
    T value{};

    static Result success(T made) { return {true, {}, std::move(made)}; }
    static Result failure(QString reason) { return {false, std::move(reason), {}}; }
    explicit operator bool() const { return ok; }
};

template <> struct Result<void> {
    bool ok = false;
    QString error;

    static Result success() { return {true, {}}; }
    static Result failure(QString reason) { return {false, std::move(reason)}; }
    explicit operator bool() const { return ok; }
};
