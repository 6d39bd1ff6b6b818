#include "base/task_mgr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/services.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"

using namespace paint;

namespace {

// A services object and a processor count, as the application would have.
class TaskPool : public ::testing::Test {
protected:
  void use_processors(int n) { test_hooks().processor_count = n; }
  scoped_test_hooks hooks;
  std::unique_ptr<c_services> services = std::make_unique<c_services>();
};

std::atomic<int> deleted_tasks{0};

struct counting_task : c_task {
  std::atomic<int>* counter;
  explicit counting_task(std::atomic<int>* c, bool keep_it = false) : counter(c) { keep = keep_it; }
  ~counting_task() override { ++deleted_tasks; }
  void run() override {
    // A little work, so that woken workers find tasks left to take.
    volatile int sink = 0;
    for (int i = 0; i < 300; ++i) sink = sink + i;
    counter->fetch_add(1, std::memory_order_relaxed);
  }
};

struct lambda_task : c_task {
  std::function<void()> body;
  explicit lambda_task(std::function<void()> f) : body(std::move(f)) { keep = 1; }
  void run() override { body(); }
};

}  // namespace

TEST_F(TaskPool, GroupsAndProcessorCount) {
  use_processors(1);
  EXPECT_EQ(get_task_mgr("blend"), nullptr);
  EXPECT_EQ(get_task_mgr(""), nullptr);

  services.reset();  // the count is read once per services object
  services = std::make_unique<c_services>();
  use_processors(4);
  c_task_mgr* mgr = get_task_mgr("view_update2");
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->worker_count, 3);
  EXPECT_EQ(get_task_mgr(""), mgr);
  EXPECT_EQ(get_task_mgr("update"), nullptr);
  for (int i = 0; i < mgr->workers.size(); ++i) EXPECT_EQ(mgr->workers.at(i)->handle, nullptr);

  delete_task_mgr();
  EXPECT_NE(get_task_mgr("fill"), nullptr);  // made again on the next use
  services.reset();
  EXPECT_EQ(get_task_mgr("fill"), nullptr);  // no services: callers work inline
}

TEST_F(TaskPool, BatchLifecycle) {
  use_processors(3);
  c_task_mgr* mgr = get_task_mgr("blend");
  ASSERT_NE(mgr, nullptr);

  mgr->run();  // nothing submitted
  EXPECT_EQ(mgr->batch_counter, 0);

  std::atomic<int> count{0};
  deleted_tasks = 0;
  counting_task kept(&count, true);
  mgr->add_task(&kept);
  mgr->add_task(new counting_task(&count));
  mgr->add_task(new counting_task(&count));
  mgr->run();
  EXPECT_EQ(count, 3);
  EXPECT_EQ(kept.done, 1);
  EXPECT_EQ(deleted_tasks, 2);  // only the tasks without keep
  EXPECT_EQ(mgr->batch_counter, 1);
  EXPECT_TRUE(mgr->task_list.empty());
  EXPECT_TRUE(mgr->todo_list.empty());
  EXPECT_TRUE(mgr->done_list.empty());
}

TEST(TaskMgr, CallerAloneTakesTasksLastInFirstOut) {
  c_task_mgr mgr(0);
  std::vector<int> order;
  std::vector<std::unique_ptr<lambda_task>> tasks;
  for (int i = 0; i < 4; ++i) {
    tasks.push_back(std::make_unique<lambda_task>([&order, i] { order.push_back(i); }));
    mgr.add_task(tasks.back().get());
  }
  mgr.run();
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(TaskPool, TaskExceptionsReachTheWaitingCaller) {
  use_processors(4);
  c_task_mgr* mgr = get_task_mgr("blend");
  std::atomic<int> count{0};
  for (int round = 0; round < 50; ++round) {
    std::vector<std::unique_ptr<lambda_task>> tasks;
    for (int i = 0; i < 8; ++i) {
      tasks.push_back(std::make_unique<lambda_task>([&count, i] {
        ++count;
        if (i == 5) throw std::runtime_error("task failed");
      }));
      mgr->add_task(tasks.back().get());
    }
    try {
      mgr->run();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "task failed");
    }
    // Every task ran and the pool is ready for the next batch.
    for (auto& t : tasks) EXPECT_EQ(t->done, 1);
    EXPECT_TRUE(mgr->task_list.empty());
  }
  EXPECT_EQ(count, 400);
}

TEST_F(TaskPool, RunInsideARunningBatchThrows) {
  use_processors(2);
  c_task_mgr* mgr = get_task_mgr("blend");
  std::atomic<int> errors{0};
  lambda_task nested([&] {
    try {
      mgr->run();
    } catch (const kv_error& e) {
      if (std::string(e.what()) == "error") ++errors;
    }
  });
  mgr->add_task(&nested);
  mgr->run();
  EXPECT_EQ(errors, 1);
}

TEST_F(TaskPool, TenThousandSmallBatches) {
  use_processors(4);
  c_task_mgr* mgr = get_task_mgr("drawbitmap2");
  std::mt19937 rng(3);
  std::atomic<int> count{0};
  deleted_tasks = 0;
  int submitted = 0, owned = 0;
  for (int batch = 0; batch < 10000; ++batch) {
    const int n = 1 + static_cast<int>(rng() % 6);
    std::vector<std::unique_ptr<counting_task>> kept;
    for (int i = 0; i < n; ++i) {
      if (rng() & 1) {
        kept.push_back(std::make_unique<counting_task>(&count, true));
        mgr->add_task(kept.back().get());
      } else {
        mgr->add_task(new counting_task(&count));
        ++owned;
      }
      ++submitted;
    }
    mgr->run();
    for (auto& t : kept) ASSERT_EQ(t->done, 1);
    ASSERT_EQ(deleted_tasks, owned);  // the pool deleted its own tasks in this batch
    owned += static_cast<int>(kept.size());  // these are deleted as kept goes
  }
  EXPECT_EQ(count, submitted);
  EXPECT_EQ(mgr->batch_counter, 10000);
}

TEST_F(TaskPool, BatchesFinishWhetherTheWorkersWatchOrSleep) {
  use_processors(4);
  c_task_mgr* mgr = get_task_mgr("drawbitmap2");
  std::atomic<int> count{0};
  int submitted = 0;
  for (int round = 0; round < 60; ++round) {
    // Right after the last batch the workers are watching for the next; after
    // a pause far longer than the watch they sleep on the event. Batches of one
    // task up to more tasks than threads, so that pulses go out or not.
    if (round % 3 == 2) Sleep(2);
    std::vector<std::unique_ptr<counting_task>> kept;
    for (int i = 0; i < 1 + round % 9; ++i) {
      kept.push_back(std::make_unique<counting_task>(&count, true));
      mgr->add_task(kept.back().get());
      ++submitted;
    }
    mgr->run();
    for (auto& t : kept) ASSERT_EQ(t->done, 1) << round;
    ASSERT_TRUE(mgr->task_list.empty());
  }
  EXPECT_EQ(count, submitted);
  EXPECT_EQ(mgr->batch_counter, 60);
  Sleep(2);
  delete_task_mgr();  // stops sleeping workers
  mgr = get_task_mgr("drawbitmap2");
  mgr->add_task(new counting_task(&count));
  mgr->run();
  delete_task_mgr();  // and watching ones
  EXPECT_EQ(count, submitted + 1);
}

TEST_F(TaskPool, TasksAllocateInParallel) {
  use_processors(4);
  c_task_mgr* mgr = get_task_mgr("drawbitmap2");
  std::atomic<int> failures{0};
  std::vector<std::unique_ptr<lambda_task>> tasks;
  for (int i = 0; i < 16; ++i) {
    tasks.push_back(std::make_unique<lambda_task>([&failures, i] {
      for (int k = 0; k < 200; ++k) {
        void* p = mt_alloc(64 + i * k);
        if (!p) ++failures;
        mt_free(p);
      }
    }));
    mgr->add_task(tasks.back().get());
  }
  mgr->run();
  EXPECT_EQ(failures, 0);
  scoped_test_hooks hooks;
  test_hooks().alloc_cap = 1;
  EXPECT_EQ(mt_alloc(100), nullptr);  // failure is a null block, as from the heap
}

TEST_F(TaskPool, ShutsDownIdle) {
  use_processors(4);
  delete_task_mgr();  // no pool yet: nothing to do
  c_task_mgr* mgr = get_task_mgr("blend");
  std::atomic<int> count{0};
  for (int batch = 0; batch < 20; ++batch) {
    for (int i = 0; i < 4; ++i) mgr->add_task(new counting_task(&count));
    mgr->run();
  }
  delete_task_mgr();  // workers wait on the event: woken, stopped and joined
  get_task_mgr("blend");
  services.reset();  // a pool whose workers never started
  EXPECT_EQ(count, 80);
}

TEST_F(TaskPool, ShutsDownBusy) {
  use_processors(4);
  // Submitted but never run: the pool deletes the tasks it owns.
  c_task_mgr* mgr = get_task_mgr("blend");
  std::atomic<int> count{0};
  deleted_tasks = 0;
  counting_task kept(&count, true);
  mgr->add_task(&kept);
  mgr->add_task(new counting_task(&count));
  mgr->add_task(new counting_task(&count));
  delete_task_mgr();
  EXPECT_EQ(deleted_tasks, 2);
  EXPECT_EQ(count, 0);

  // A batch running on another thread finishes before the pool goes.
  mgr = get_task_mgr("blend");
  std::atomic<int> started{0};
  std::atomic<bool> gate{false};
  std::vector<std::unique_ptr<lambda_task>> tasks;
  for (int i = 0; i < 8; ++i) {
    tasks.push_back(std::make_unique<lambda_task>([&] {
      ++started;
      while (!gate) std::this_thread::yield();
      ++count;
    }));
    mgr->add_task(tasks.back().get());
  }
  std::thread runner([mgr] { mgr->run(); });
  while (started == 0) std::this_thread::yield();
  std::thread closer([] { delete_task_mgr(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  gate = true;
  runner.join();
  closer.join();
  EXPECT_EQ(count, 8);
  for (auto& t : tasks) EXPECT_EQ(t->done, 1);
}
