/*
 * Carries either a success or an error in one return value; failure() wraps the error so that it
 * converts to a Result whatever the success type.
 */
#pragma once

#include <utility>
#include <variant>

namespace ploxen {

// A value or an error, for operations whose failure the caller must see. (std::expected arrives
// only with C++23.)
template <typename E>
struct Failure {
    E error;
};

template <typename E>
Failure<E> failure(E error)
{
    return Failure<E>{std::move(error)};
}

template <typename T, typename E>
class Result {
public:
    // Built by index rather than by type, so T and E may be the same; asking for the alternative
    // not held throws std::bad_variant_access.
    Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure<E> f) : data_(std::in_place_index<1>, std::move(f.error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return std::get<0>(data_); }
    T& value() & { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    const E& error() const { return std::get<1>(data_); }
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, E> data_;
};

template <typename E>
class Result<void, E> {
public:
    Result() = default;
    Result(Failure<E> f) : failed_(true), error_(std::move(f.error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const { return error_; }

private:
    bool failed_ = false;
    // Present on success too, so E needs a default constructor, and error() then returns that
    // default instead of throwing.
    E error_{};
};

}  // namespace ploxen
