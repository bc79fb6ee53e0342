/*
 * Checks a singleton that is not a component: built on the first read, shared through
 * std::shared_ptr and kept separately for each device. Counter numbers its constructions in the
 * device's registry, which lets the tests tell a shared instance from a rebuilt one. SelfReader
 * covers a constructor that asks for the instance still being built.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/Simulation.h"
#include "tests/testing/Testing.h"
#include "toolkit/qvSingleton.h"

namespace {

// Counts constructions on the current device.
struct Constructions {
  int n = 0;
};

class Counter : public qvSingleton<Counter> {
 public:
  // The increment comes first, so the first Counter on a device gets serial 1 and the next one 2.
  Counter() : m_nSerial(++engine::Context::Require().registry().Get<Constructions>().n) {}
  int m_nSerial;
  int m_nValue = 0;
};

class SelfReader : public qvSingleton<SelfReader> {
 public:
  // Runs while instance() is still constructing this very object, so the inner read has nothing
  // finished to return.
  SelfReader() { instance(); }
};

int ConstructionCount() { return engine::Context::Require().registry().Get<Constructions>().n; }

using qvSingletonTest = testing_support::DeviceTest;

TEST_F(qvSingletonTest, FirstReadConstructsOnceAndLaterReadsShareIt) {
  EXPECT_FALSE(Counter::IsInstanceValid());
  EXPECT_EQ(ConstructionCount(), 0) << "IsInstanceValid never constructs";

  auto first = Counter::instance();
  first->m_nValue = 42;
  EXPECT_TRUE(Counter::IsInstanceValid());
  EXPECT_EQ(Counter::instance(), first);
  EXPECT_EQ(Counter::instance()->m_nValue, 42);
  EXPECT_EQ(ConstructionCount(), 1);
}

TEST_F(qvSingletonTest, DestroyInstanceForgetsButHoldersKeepTheOldObject) {
  auto old = Counter::instance();
  old->m_nValue = 7;
  Counter::DestroyInstance();
  EXPECT_FALSE(Counter::IsInstanceValid());
  EXPECT_EQ(old->m_nValue, 7) << "a holder keeps using the old instance";

  auto fresh = Counter::instance();
  EXPECT_NE(fresh, old);
  // Serial 2 means exactly one further construction took place after DestroyInstance.
  EXPECT_EQ(fresh->m_nSerial, 2);
  EXPECT_EQ(fresh->m_nValue, 0);
}

TEST_F(qvSingletonTest, DestroyInstanceWithNothingRegisteredDoesNothing) {
  Counter::DestroyInstance();
  EXPECT_FALSE(Counter::IsInstanceValid());
  EXPECT_EQ(ConstructionCount(), 0);
}

TEST_F(qvSingletonTest, ConstructorReadingItsOwnInstanceRaisesInsteadOfRecursing) {
  EXPECT_THROW(SelfReader::instance(), std::logic_error);
  EXPECT_FALSE(SelfReader::IsInstanceValid());
  EXPECT_THROW(SelfReader::instance(), std::logic_error) << "a failed construction leaves the slot usable";
}

TEST(qvSingletonDevicesTest, TwoDevicesNeverShareAnInstance) {
  engine::Simulation sim(2);
  // Declared outside the scopes so that both instances stay alive and their addresses can be
  // compared at the end.
  std::shared_ptr<Counter> onFirst;
  std::shared_ptr<Counter> onSecond;
  {
    engine::ContextScope scope(sim.device(0));
    onFirst = Counter::instance();
    onFirst->m_nValue = 1;
  }
  {
    engine::ContextScope scope(sim.device(1));
    EXPECT_FALSE(Counter::IsInstanceValid());
    onSecond = Counter::instance();
    EXPECT_EQ(onSecond->m_nValue, 0);
    // Runs with device 1 current, so only that registration goes; device 0 must still return
    // onFirst below.
    Counter::DestroyInstance();
  }
  EXPECT_NE(onFirst, onSecond);
  engine::ContextScope scope(sim.device(0));
  EXPECT_EQ(Counter::instance(), onFirst) << "destroying on one device leaves the other's";
}

}  // namespace
