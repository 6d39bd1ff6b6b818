/*
 * Keeps a log of drawing operations and plays it back through the replay engine found among the
 * services. Strokes are gathered in current_stroke between begin_stroke and end_stroke and join
 * the log only when ended; paint marks and commands are logged at once. Replay walks the entries
 * in order, each making its own call on the engine or the picture.
 */
#include "picture/anime_logger.h"

#include "base/services.h"
#include "picture/pic.h"
#include "platform/core/errors.h"

namespace paint {

c_anime_replay_engine* get_anime_replay_engine() {
  c_services* s = get_services();
  return s ? s->find<c_anime_replay_engine>() : nullptr;
}

cac_stroke::~cac_stroke() {
  for (int i = 0; i < points.size(); i++) delete points[i];
  points.resize(0);
}

void cac_stroke::replay(Pic&) {
  const int n = points.size();
  c_anime_replay_engine* engine = get_anime_replay_engine();
  // begin_stroke and end_stroke store one point each, so a stroke without any add_point has two
  // and is skipped. The check also keeps points[0] and points[n - 1] valid.
  if (n < 3 || !engine) return;
  const c_point* p = points[0];
  engine->stroke_begin(p->x, p->y, p->pressure, p->time);
  for (int i = 1; i < n - 1; i++) {
    p = points[i];
    engine->stroke_move(p->x, p->y, p->pressure, p->time);
  }
  p = points[n - 1];
  engine->stroke_end(p->x, p->y, p->pressure, p->time);
}

// This entry is what hands the picture to the engine; strokes replay without passing it, so the
// log order matters.
void cac_be_begin_paint::replay(Pic& picture) {
  if (c_anime_replay_engine* engine = get_anime_replay_engine())
    engine->begin_paint(&picture, nullptr, id);
}

void cac_be_end_paint::replay(Pic&) {
  if (c_anime_replay_engine* engine = get_anime_replay_engine()) engine->end_paint();
}

void cac_set_command::replay(Pic& picture) { picture.set_command(id, nullptr); }

c_anime_logger::~c_anime_logger() {
  for (int i = 0; i < commands.size(); i++) delete commands[i];
  commands.resize(0);
  // A stroke that was not ended is not in commands, so the loop above does not free it.
  delete current_stroke;
}

namespace {

cac_stroke::c_point* new_point(double x, double y, double pressure, double time) {
  // Coordinates and pressure narrow to float, and the time loses its fraction: 12.9 is stored as
  // 12.
  return new cac_stroke::c_point{float(x), float(y), float(pressure), int32_t(time)};
}

}  // namespace

void c_anime_logger::begin_stroke(double x, double y, double, double time) {
  auto* stroke = new cac_stroke;
  stroke->points.push_back(new_point(x, y, 0, time));
  // The replaced stroke is not logged; it is freed rather than lost.
  delete current_stroke;
  current_stroke = stroke;
}

void c_anime_logger::add_point(double x, double y, double pressure, double time) {
  if (current_stroke) current_stroke->points.push_back(new_point(x, y, pressure, time));
}

void c_anime_logger::end_stroke(double x, double y, double, double time) {
  if (!current_stroke) return;
  current_stroke->points.push_back(new_point(x, y, 0, time));
  commands.push_back(current_stroke);
  // The log owns the stroke from here on; clearing the pointer keeps the destructor from deleting
  // it twice.
  current_stroke = nullptr;
}

void c_anime_logger::begin_paint(uint16_t id) { commands.push_back(new cac_be_begin_paint(id)); }

void c_anime_logger::end_paint() { commands.push_back(new cac_be_end_paint); }

void c_anime_logger::set_command(int32_t id) { commands.push_back(new cac_set_command(id)); }

CPicture* c_anime_logger::replay(CPicture* picture) {
  // The cast also gives null for a null picture, which ends the replay before anything is touched.
  Pic* pic = dynamic_cast<Pic*>(picture);
  if (!pic) return nullptr;
  // enabled is set on the picture's own recorder, which is this one when the
  // command plays a picture's log.
  i_anime_logger* recorder = pic->recorder ? pic->recorder : this;
  recorder->enabled = 0;
  try {
    for (int i = 0; i < commands.size(); i++) commands[i]->replay(*pic);
  } catch (...) {
    // An entry that throws must not leave the recorder at 0, so the flag is restored before the
    // exception goes on to the caller.
    recorder->enabled = 1;
    throw;
  }
  recorder->enabled = 1;
  return pic;
}

bool is_recording_enabled(CPicture*) { return false; }

void replay_drawing_log(CPicture* picture) {
  if (picture && picture->recorder) picture->recorder->replay(picture);
}

}  // namespace paint
