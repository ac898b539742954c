// A task that calls one member function of a shared object with a stored argument.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "foundation/Task.h"

namespace PlexaUnified {

// Calls (object->*member)(argument) when executed. The task owns a handle of the object, so
// the object lives at least until the task has run or been dropped.
//
//   auto task = std::make_shared<FunctorTask<std::shared_ptr<LibraryRecord>, LibraryLoader>>(
//       shared_from_this(), &LibraryLoader::LoadAndInjectLibrary, record,
//       "LibraryLoader::LoadAndInjectLibrary");
//
// Not thread-safe by itself: run by one queue on one thread.
template <typename Arg, typename T>
class FunctorTask : public plexa::Task {
public:
    using Member = void (T::*)(Arg);

    FunctorTask(std::shared_ptr<T> object, Member member, Arg argument, std::string name)
        : object_(std::move(object)),
          member_(member),
          argument_(std::move(argument)),
          name_(std::move(name)) {}

    // Calls the member function on the object with a copy of the stored argument.
    void execute() override { ((*object_).*member_)(argument_); }

    ~FunctorTask() override = default;

    // The name given at construction.
    std::string getName() override { return name_; }

private:
    std::shared_ptr<T> object_;
    Member member_;
    Arg argument_;
    std::string name_;
};

}  // namespace PlexaUnified
