// RAII owners for GObject references, GError and g_malloc'ed strings.
#pragma once

#include <glib-object.h>

#include <utility>

namespace crewdesk::host::gtk {

/// Owns one reference to a GObject; copying is not allowed, moving transfers the reference.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() noexcept = default;
  /// Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr adopt(T* object) noexcept { return GObjectPtr(object); }
  /// Adds a reference to an object owned elsewhere.
  static GObjectPtr retain(T* object) noexcept {
    if (object) g_object_ref(object);
    return GObjectPtr(object);
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~GObjectPtr() { reset(); }

  void reset() noexcept {
    if (object_) g_object_unref(object_);
    object_ = nullptr;
  }
  T* get() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) noexcept : object_(object) {}
  T* object_ = nullptr;
};

/// Owns a GError.
class GErrorPtr {
 public:
  GErrorPtr() noexcept = default;
  GErrorPtr(const GErrorPtr&) = delete;
  GErrorPtr& operator=(const GErrorPtr&) = delete;
  ~GErrorPtr() { g_clear_error(&error_); }
  GError** out() noexcept { return &error_; }
  GError* get() const noexcept { return error_; }
  const char* message() const noexcept { return error_ ? error_->message : "unknown error"; }
  explicit operator bool() const noexcept { return error_ != nullptr; }

 private:
  GError* error_ = nullptr;
};

/// Owns a g_malloc'ed string.
class GCharPtr {
 public:
  explicit GCharPtr(char* text) noexcept : text_(text) {}
  GCharPtr(const GCharPtr&) = delete;
  GCharPtr& operator=(const GCharPtr&) = delete;
  ~GCharPtr() { g_free(text_); }
  const char* get() const noexcept { return text_; }
  explicit operator bool() const noexcept { return text_ != nullptr; }

 private:
  char* text_;
};

}  // namespace crewdesk::host::gtk
