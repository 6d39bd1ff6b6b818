// The drawing recorder every picture owns: an in-memory log of strokes with
// their pen samples, the begin and end of paint operations and commands, so
// that a drawing can be played back through the brush engine.
//
// Whether anything is logged is decided by the recording switch alone
// (is_recording_enabled), which is off in every edition: the logging calls of
// the brush engine and of Pic::set_command ask it first, so the log stays
// empty and playing it back (command 37100) changes nothing.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "picture/ports/anime_replay_engine.h"

namespace paint {

class CPicture;
class Pic;

// The recorder as the picture and the brush engine hold it; every operation
// does nothing here.
class i_anime_logger {
public:
  i_anime_logger() = default;
  i_anime_logger(const i_anime_logger&) = delete;
  i_anime_logger& operator=(const i_anime_logger&) = delete;
  virtual ~i_anime_logger() = default;

  virtual void begin_stroke(double /*x*/, double /*y*/, double /*pressure*/, double /*time*/) {}
  virtual void add_point(double /*x*/, double /*y*/, double /*pressure*/, double /*time*/) {}
  virtual void end_stroke(double /*x*/, double /*y*/, double /*pressure*/, double /*time*/) {}
  virtual void begin_paint(uint16_t /*id*/) {}
  virtual void end_paint() {}
  virtual void set_command(int32_t /*id*/) {}
  virtual CPicture* replay(CPicture* /*picture*/) { return nullptr; }

  int32_t enabled = 1;  // 0 while a log plays back; nothing else reads it
};

// One log entry.
class c_anime_cmd {
public:
  c_anime_cmd() = default;
  c_anime_cmd(const c_anime_cmd&) = delete;
  c_anime_cmd& operator=(const c_anime_cmd&) = delete;
  virtual ~c_anime_cmd() = default;
  virtual void replay(Pic& picture) = 0;
};

// A stroke and its samples, first to last.
class cac_stroke : public c_anime_cmd {
public:
  struct c_point {
    float x, y, pressure;
    int32_t time;  // the brush engine's sample time
  };
  ~cac_stroke() override;
  // Fewer than 3 points play nothing; otherwise the first point begins the
  // stroke, the last ends it and every one between moves it.
  void replay(Pic& picture) override;

  ptrvector<c_point> points;  // owned
};

class cac_be_begin_paint : public c_anime_cmd {
public:
  explicit cac_be_begin_paint(uint16_t id) : id(id) {}
  void replay(Pic& picture) override;
  uint16_t id;
};

class cac_be_end_paint : public c_anime_cmd {
public:
  void replay(Pic& picture) override;
};

class cac_set_command : public c_anime_cmd {
public:
  explicit cac_set_command(int32_t id) : id(id) {}
  // Pic::set_command with the id and no object.
  void replay(Pic& picture) override;
  int32_t id;
};

class c_anime_logger : public i_anime_logger {
public:
  c_anime_logger() = default;
  // Deletes every logged entry and a stroke still being recorded.
  ~c_anime_logger() override;

  // A new current stroke holding (x, y, pressure 0, time). A stroke begun
  // while another is current replaces it; the earlier one is not logged.
  void begin_stroke(double x, double y, double pressure, double time) override;
  // Appends to the current stroke; nothing without one.
  void add_point(double x, double y, double pressure, double time) override;
  // Appends (x, y, pressure 0, time) and logs the stroke; nothing without one.
  void end_stroke(double x, double y, double pressure, double time) override;
  void begin_paint(uint16_t id) override;
  void end_paint() override;
  void set_command(int32_t id) override;
  // Plays every entry in order on the picture with enabled at 0, and returns
  // the picture; null (nothing played) when it is no Pic.
  CPicture* replay(CPicture* picture) override;

  ptrvector<c_anime_cmd> commands;  // owned, in order
  cac_stroke* current_stroke = nullptr;
};

// The recording switch: false in every edition.
bool is_recording_enabled(CPicture* picture);
// Command 37100: plays the picture's log back when it has a recorder.
void replay_drawing_log(CPicture* picture);

}  // namespace paint
