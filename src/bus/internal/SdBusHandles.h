// SdBusHandles: owners of the sd-bus handles and the descriptors the bridge's connection holds.
#pragma once

#include <unistd.h>

#include <memory>
#include <utility>

#include <systemd/sd-bus.h>

namespace PlexaUnified::Bus::detail {

// A connection: flushed, closed and released when the owner goes.
struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusHandle = std::unique_ptr<sd_bus, BusCloser>;

// A slot (a registered handler or match): unregistered when the owner goes.
struct SlotReleaser {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using SlotHandle = std::unique_ptr<sd_bus_slot, SlotReleaser>;

// A message reference.
struct MessageReleaser {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using MessageHandle = std::unique_ptr<sd_bus_message, MessageReleaser>;

// Credentials asked of the bus.
struct CredsReleaser {
    void operator()(sd_bus_creds* creds) const { sd_bus_creds_unref(creds); }
};
using CredsHandle = std::unique_ptr<sd_bus_creds, CredsReleaser>;

// An error being built; freed when it goes.
class ErrorHolder {
public:
    ErrorHolder() = default;
    ~ErrorHolder() { sd_bus_error_free(&error_); }
    ErrorHolder(const ErrorHolder&) = delete;
    ErrorHolder& operator=(const ErrorHolder&) = delete;
    sd_bus_error* get() { return &error_; }

private:
    sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

// A file descriptor, closed when the owner goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int get() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace PlexaUnified::Bus::detail
