/*
 * Checks the .wav reader and the player behind PlaySound without a sound card. Small builders
 * assemble RIFF bytes in memory, valid or deliberately broken, and TempDir puts them on disk for
 * wave_file or PlaySound to open. For playback the fixture installs a hook that makes fake_output
 * devices, which record open, write, finish and stop in a shared device_log. A test can shut the
 * log's gate to hold the player inside a write, make further calls, open the gate, wait for idle
 * and only then compare the events.
 */
#include "platform/core/sound.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/test_hooks.h"

namespace {

namespace fs = std::filesystem;

// --- building .wav files ------------------------------------------------------

void put16(std::string& s, unsigned v) {
  // Low byte first, as RIFF stores numbers: 0x1234 becomes 34 12.
  s += char(v & 0xFF);
  s += char(v >> 8 & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}
// The size field is given apart from the body so that a test can claim more than it writes.
std::string chunk(const char* id, const std::string& body, std::uint32_t size_field) {
  std::string s(id, 4);
  put32(s, size_field);
  s += body;
  // Chunks start at even offsets; the padding byte is not counted in the size field.
  if (body.size() & 1) s += '\0';
  return s;
}
std::string chunk(const char* id, const std::string& body) {
  return chunk(id, body, static_cast<std::uint32_t>(body.size()));
}
std::string fmt_body(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
                     unsigned block = 0) {
  // Bytes per frame, unless a test passes its own value: 2 channels of 16 bits give 4.
  if (block == 0) block = channels * bits / 8;
  std::string s;
  put16(s, tag);
  put16(s, channels);
  put32(s, rate);
  put32(s, rate * block);
  put16(s, block);
  put16(s, bits);
  return s;
}
std::string riff(const std::string& chunks) {
  std::string s = "RIFF";
  // The RIFF size counts the four bytes of the WAVE tag as well as the chunks.
  put32(s, static_cast<std::uint32_t>(chunks.size() + 4));
  return s + "WAVE" + chunks;
}
std::string wav(unsigned channels, std::uint32_t rate, unsigned bits, std::size_t frames) {
  return riff(chunk("fmt ", fmt_body(1, channels, rate, bits)) +
              chunk("data", std::string(frames * channels * bits / 8, '\x40')));
}

// Owns a folder named after the process id, so test processes running side by side do not meet in
// it. The destructor removes it with its files, so the paths handed out are good only while the
// object lives.
class TempDir {
public:
  TempDir() {
    path_ = fs::temp_directory_path() / ("kv_sound_test_" + std::to_string(::getpid()));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    const fs::path p = path_ / name;
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return p.string();
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }

private:
  fs::path path_;
};

// --- the reader -----------------------------------------------------------------

TEST(WaveFile, ReadsPcmHeadersAndSamples) {
  TempDir dir;
  struct row {
    unsigned channels, bits;
    std::uint32_t rate;
    std::size_t frames;
    std::uint64_t ms;
  };
  // The durations follow frames / rate: 4410 frames at 44100 Hz last 100 ms. A single frame at
  // 22050 Hz lasts about 0.05 ms and counts as 1, so part of a millisecond rounds up; no frames
  // give 0.
  for (const row& r : {row{1, 8, 8000, 8000, 1000}, row{2, 16, 44100, 4410, 100},
                       row{1, 16, 22050, 1, 1}, row{2, 8, 11025, 0, 0}}) {
    paint::wave_file w;
    ASSERT_TRUE(w.open(dir.write("a.wav", wav(r.channels, r.rate, r.bits, r.frames))));
    EXPECT_EQ(w.format().channels, int(r.channels));
    EXPECT_EQ(w.format().bits, int(r.bits));
    EXPECT_EQ(w.format().rate, r.rate);
    EXPECT_EQ(w.frames(), r.frames);
    EXPECT_EQ(w.duration_ms(), r.ms);
    // Room for 1000 of the largest frames in the table, stereo 16-bit at 4 bytes each.
    std::vector<unsigned char> buf(1000 * 4);
    std::size_t total = 0;
    while (std::size_t n = w.read(buf.data(), 1000)) total += n;
    EXPECT_EQ(total, r.frames);
  }
}

TEST(WaveFile, SkipsOtherChunksAndTrustsNoSize) {
  TempDir dir;
  paint::wave_file w;
  // A list chunk of odd length (padded) before the format, and a data chunk
  // that claims more than the file holds: the frames that are there play.
  const std::string data(14, '\x10');  // three and a half stereo 16-bit frames
  std::string bytes = riff(chunk("LIST", "abc") + chunk("fmt ", fmt_body(1, 2, 8000, 16)) +
                           chunk("data", data, 1000000));
  ASSERT_TRUE(w.open(dir.write("b.wav", bytes)));
  // 14 bytes at 4 per frame make 3 frames; the 2 bytes left over are dropped.
  EXPECT_EQ(w.frames(), 3u) << "cut to whole frames of what is in the file";

  // A format chunk longer than 16 bytes is fine.
  ASSERT_TRUE(w.open(dir.write("c.wav", riff(chunk("fmt ", fmt_body(1, 2, 8000, 16) + "xx") +
                                             chunk("data", std::string(8, 0))))));
  EXPECT_EQ(w.frames(), 2u);
}

TEST(WaveFile, RefusesOtherFormatsAndBrokenFiles) {
  TempDir dir;
  const std::string good_fmt = chunk("fmt ", fmt_body(1, 1, 8000, 8));
  const std::string data = chunk("data", std::string(16, 0));
  // The block size mismatch says 3 where 2 channels of 16 bits need 4. The cut-off file keeps 26
  // bytes: 12 of RIFF header, 8 of chunk header and 6 of the 16 format bytes.
  const std::pair<const char*, std::string> cases[] = {
      {"float samples", riff(chunk("fmt ", fmt_body(3, 1, 8000, 32)) + data)},
      {"24-bit", riff(chunk("fmt ", fmt_body(1, 1, 8000, 24)) + data)},
      {"three channels", riff(chunk("fmt ", fmt_body(1, 3, 8000, 16)) + data)},
      {"rate 0", riff(chunk("fmt ", fmt_body(1, 1, 0, 8)) + data)},
      {"block size mismatch", riff(chunk("fmt ", fmt_body(1, 2, 8000, 16, 3)) + data)},
      {"short format chunk", riff(chunk("fmt ", std::string(10, 1)) + data)},
      {"data before format", riff(data + good_fmt)},
      {"no data", riff(good_fmt)},
      {"not RIFF", "RIFX" + riff(good_fmt + data).substr(4)},
      {"not WAVE", riff(good_fmt + data).replace(8, 4, "AVI ")},
      {"format chunk cut off", riff(good_fmt).substr(0, 26)},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : cases) {
    paint::wave_file w;
    EXPECT_FALSE(w.open(dir.write("bad.wav", bytes))) << what;
    EXPECT_FALSE(w.is_open()) << what;
  }
  paint::wave_file w;
  EXPECT_FALSE(w.open(dir.path("missing.wav")));
}

// --- PlaySound -------------------------------------------------------------------

// A stand-in device that logs what it is asked and can be held shut, as a
// device that is busy or stuck would be.
struct device_log {
  // Guards the fields below, which the player's thread and the test share. Tests set gate_open
  // directly only while nothing is playing.
  std::mutex mutex;
  // Serves two kinds of waiter, a write at the gate and a test awaiting a blocked write, so
  // signals go to all of them.
  std::condition_variable changed;
  std::vector<std::string> events;
  bool gate_open = true;
  int writes_waiting = 0;

  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(e);
    changed.notify_all();
  }
  void open_gate() {
    std::lock_guard<std::mutex> lock(mutex);
    gate_open = true;
    changed.notify_all();
  }
  void wait_for_blocked_write() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate makes this return at once if the write got there first.
    changed.wait(lock, [&] { return writes_waiting > 0; });
  }
  std::vector<std::string> snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return events;
  }
};

// Holds a share of the log, so the log outlives a device the player still has.
class fake_output : public paint::sound_output {
public:
  explicit fake_output(std::shared_ptr<device_log> log) : log_(std::move(log)) {}
  bool open(const paint::wave_format& f) override {
    log_->add("open " + std::to_string(f.rate));
    return true;
  }
  bool write(const void*, std::size_t count) override {
    std::unique_lock<std::mutex> lock(log_->mutex);
    ++log_->writes_waiting;
    log_->changed.notify_all();
    // Waiting releases the mutex, which lets the test see the blocked write and open the gate.
    log_->changed.wait(lock, [&] { return log_->gate_open; });
    --log_->writes_waiting;
    // Pushed directly because add() would lock the mutex this thread already holds. The line
    // appears only after the gate has opened.
    log_->events.push_back("write " + std::to_string(count));
    return true;
  }
  void finish() override { log_->add("finish"); }
  void stop() override { log_->add("stop"); }

private:
  std::shared_ptr<device_log> log_;
};

class PlaySoundTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The lambda keeps its own share of the log and builds a new device on each call.
    paint::test_hooks().sound_device = [log = log] { return std::make_unique<fake_output>(log); };
    // 16000 frames in blocks of 4096 make three full writes and one of 3712.
    long_sound = dir.write("long.wav", wav(1, 8000, 8, 16000));   // 2 s, 4 writes
    short_sound = dir.write("short.wav", wav(1, 11025, 8, 100));  // 1 write
  }
  void TearDown() override {
    // The gate comes first: a write still held there would keep the idle wait from ending.
    log->open_gate();
    paint::sound_wait_idle();
  }

  paint::scoped_test_hooks hooks;
  TempDir dir;
  std::shared_ptr<device_log> log = std::make_shared<device_log>();
  std::string long_sound, short_sound;
};

TEST_F(PlaySoundTest, AsyncReturnsAtOnceAndANewCallStopsThePrevious) {
  log->gate_open = false;  // the device takes nothing until the test says so
  EXPECT_EQ(PlaySound(long_sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC), TRUE);
  log->wait_for_blocked_write();  // returned while the first write is held up
  // Made with the gate still shut, so it has to return while the first sound is held in its write.
  EXPECT_EQ(PlaySound(short_sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC), TRUE);
  log->open_gate();
  paint::sound_wait_idle();
  // The held write completes once the gate opens, then the first sound is stopped before its
  // second block and the new one opens its own device.
  const std::vector<std::string> want = {"open 8000", "write 4096", "stop",
                                         "open 11025", "write 100", "finish"};
  EXPECT_EQ(log->snapshot(), want);
}

TEST_F(PlaySoundTest, SyncReturnsWhenTheSoundHasPlayed) {
  paint::test_hooks().sound_sync_margin_ms = 600000;  // a busy machine never hits the cap
  // "\" separators are normalised like every file path.
  std::string path = short_sound;
  path[path.rfind('/')] = '\\';
  EXPECT_EQ(PlaySound(path.c_str(), nullptr, SND_FILENAME), TRUE);
  const std::vector<std::string> want = {"open 11025", "write 100", "finish"};
  EXPECT_EQ(log->snapshot(), want);
}

TEST_F(PlaySoundTest, SyncWaitIsCappedWhenTheDeviceIsStuck) {
  paint::test_hooks().sound_sync_margin_ms = 0;  // cap = the sound's length
  const std::string blip = dir.write("blip.wav", wav(1, 8000, 8, 80));  // 10 ms
  log->gate_open = false;
  EXPECT_EQ(PlaySound(blip.c_str(), nullptr, SND_FILENAME), TRUE);  // returns though stuck
  log->open_gate();
  paint::sound_wait_idle();
  // The sound given up on is stopped wherever the worker had got to (not yet
  // started, device open, first block written); it never plays to its end.
  using lines = std::vector<std::string>;
  const lines got = log->snapshot();
  const lines allowed[] = {{}, {"open 8000", "stop"}, {"open 8000", "write 80", "stop"}};
  EXPECT_TRUE(std::find(std::begin(allowed), std::end(allowed), got) != std::end(allowed))
      << testing::PrintToString(got);
}

TEST_F(PlaySoundTest, StopAndMissingFilesPlayNothing) {
  log->gate_open = false;
  PlaySound(long_sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
  log->wait_for_blocked_write();
  // A null name stops the current sound; with the gate shut, TRUE has to come back without waiting
  // for the device.
  EXPECT_EQ(PlaySound(nullptr, nullptr, 0), TRUE);
  log->open_gate();
  paint::sound_wait_idle();
  std::vector<std::string> want = {"open 8000", "write 4096", "stop"};
  EXPECT_EQ(log->snapshot(), want);

  // A missing or unreadable file: FALSE at once, the device is never opened,
  // and the sound before it stops all the same.
  const std::string junk = dir.write("junk.wav", "not a wave file");
  log->gate_open = false;
  PlaySound(long_sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
  log->wait_for_blocked_write();
  EXPECT_EQ(PlaySound(dir.path("missing.wav").c_str(), nullptr, SND_FILENAME), FALSE);
  EXPECT_EQ(PlaySound(junk.c_str(), nullptr, SND_FILENAME | SND_ASYNC), FALSE);
  log->open_gate();
  paint::sound_wait_idle();
  // The log keeps the lines of the first half, so the same three are expected a second time.
  want.insert(want.end(), {"open 8000", "write 4096", "stop"});
  EXPECT_EQ(log->snapshot(), want);
  EXPECT_EQ(PlaySound(short_sound.c_str(), nullptr, SND_ASYNC), FALSE) << "only files are played";
}

TEST_F(PlaySoundTest, NoDeviceIsNoError) {
  paint::test_hooks().sound_device = [] { return paint::make_alsa_output("kv_no_such_device"); };
  // Has to live until the player is idle, since the asynchronous call can report from the player's
  // thread.
  paint::debug_capture debug;
  EXPECT_EQ(PlaySound(short_sound.c_str(), nullptr, SND_FILENAME), TRUE);  // returns at once
  EXPECT_EQ(PlaySound(long_sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC), TRUE);
  paint::sound_wait_idle();
  EXPECT_TRUE(debug.contains("PlaySound: no audio device"));
}

TEST_F(PlaySoundTest, TheRecordingSinkTakesEveryCall) {
  std::vector<std::pair<std::string, bool>> calls;
  paint::test_hooks().sound_sink = [&](std::string_view path, bool sync) {
    calls.emplace_back(std::string(path), sync);
  };
  PlaySound("/x/wav/open.wav", nullptr, SND_FILENAME | SND_ASYNC);
  PlaySound("/x/wav/exit.wav", nullptr, SND_FILENAME);
  PlaySound(nullptr, nullptr, 0);
  // The null name arrives as an empty path, and flags of 0 lack SND_ASYNC, so it counts as
  // synchronous.
  const std::vector<std::pair<std::string, bool>> want = {
      {"/x/wav/open.wav", false}, {"/x/wav/exit.wav", true}, {"", true}};
  EXPECT_EQ(calls, want);
  EXPECT_TRUE(log->snapshot().empty()) << "nothing is played";
}

}  // namespace
