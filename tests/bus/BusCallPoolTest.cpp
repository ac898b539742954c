// The pool of calls the bus thread reuses: a kept call comes back empty, keeps no large text or
// argument list whatever the call before carried, is never handed out while someone still holds
// it, and the pool keeps no more than its bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/internal/IncomingCallPool.h"

namespace PlexaUnified::Bus {
namespace {

TEST(BusCallPool, AKeptCallComesBackEmptyAndHoldsNoLargeTextOrArgumentList) {
    IncomingCallPool pool;
    auto call = pool.take();
    IncomingCall* const block = call.get();
    call->id = 7;
    call->sender = ":1.42";
    call->path = "/org/plexa/Unified/" + std::string(4096, 'p');  // grown far beyond the bound
    call->interface = "org.plexa.Unified.AccountService";
    call->member = "findAuthenticatorId";
    call->signature = "s";
    for (int i = 0; i < 1000; ++i)
        call->arguments.push_back(BusValue::string(std::string(64, 'a')));
    pool.give(std::move(call));
    ASSERT_EQ(pool.kept(), 1u);

    auto again = pool.take();
    EXPECT_EQ(again.get(), block) << "the kept block is reused";
    EXPECT_EQ(again->id, 0u);
    for (const std::string* text :
         {&again->sender, &again->path, &again->interface, &again->member, &again->signature}) {
        EXPECT_TRUE(text->empty());
        EXPECT_LE(text->capacity(), IncomingCallPool::kKeptTextCapacity);
    }
    EXPECT_TRUE(again->arguments.empty());
    EXPECT_LE(again->arguments.capacity(), IncomingCallPool::kKeptArgumentCapacity);
}

TEST(BusCallPool, ACallStillHeldElsewhereIsNotKeptAndThePoolStaysBounded) {
    IncomingCallPool pool;
    auto held = pool.take();
    held->member = "bump";
    auto otherOwner = held;
    pool.give(std::move(held));
    EXPECT_EQ(pool.kept(), 0u);
    EXPECT_EQ(otherOwner->member, "bump") << "a call someone holds is left as it is";

    std::vector<std::shared_ptr<IncomingCall>> calls;
    for (std::size_t i = 0; i < IncomingCallPool::kKept + 5; ++i)
        calls.push_back(pool.take());
    for (auto& call : calls)
        pool.give(std::move(call));
    EXPECT_EQ(pool.kept(), IncomingCallPool::kKept);
}

}  // namespace
}  // namespace PlexaUnified::Bus
