// Intrusive reference counting for nodes, actions, textures and fonts. An object starts
// with a count of 0 and is destroyed when the last RefPtr to it lets go. Anything that
// calls out into game code (action call-backs, button call-backs, per-frame updates) holds
// a RefPtr to the object for the duration of the call, which is what makes "remove yourself
// from inside your own call-back" safe: destruction waits until the call has returned.
// Main thread only: counts are not atomic.
#pragma once

#include <cstdint>
#include <utility>

namespace engine {

class RefCounted {
public:
	RefCounted() = default;
	RefCounted(const RefCounted &) = delete;
	RefCounted &operator=(const RefCounted &) = delete;

	void retain() { ++refCount_; }
	void release() {
		if (--refCount_ == 0) {
			delete this;
		}
	}
	uint32_t referenceCount() const { return refCount_; }

protected:
	virtual ~RefCounted() = default;

private:
	uint32_t refCount_ = 0;
};

template <typename T>
class RefPtr {
public:
	RefPtr() = default;
	RefPtr(std::nullptr_t) {}
	RefPtr(T *p_object) : object_(p_object) { acquire(); }
	RefPtr(const RefPtr &p_other) : object_(p_other.object_) { acquire(); }
	RefPtr(RefPtr &&p_other) noexcept : object_(std::exchange(p_other.object_, nullptr)) {}
	template <typename U>
	RefPtr(const RefPtr<U> &p_other) : object_(p_other.get()) { acquire(); }
	~RefPtr() { drop(); }

	RefPtr &operator=(const RefPtr &p_other) {
		RefPtr(p_other).swap(*this);
		return *this;
	}
	RefPtr &operator=(RefPtr &&p_other) noexcept {
		RefPtr(std::move(p_other)).swap(*this);
		return *this;
	}
	template <typename U>
	RefPtr &operator=(const RefPtr<U> &p_other) {
		RefPtr(p_other.get()).swap(*this);
		return *this;
	}
	RefPtr &operator=(T *p_object) {
		RefPtr(p_object).swap(*this);
		return *this;
	}

	T *get() const { return object_; }
	T *operator->() const { return object_; }
	T &operator*() const { return *object_; }
	explicit operator bool() const { return object_ != nullptr; }
	operator T *() const { return object_; }
	void reset() { RefPtr().swap(*this); }
	void swap(RefPtr &p_other) noexcept { std::swap(object_, p_other.object_); }

private:
	void acquire() {
		if (object_) {
			object_->retain();
		}
	}
	void drop() {
		if (object_) {
			object_->release();
		}
	}
	T *object_ = nullptr;
};

} // namespace engine
