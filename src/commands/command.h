// Command objects: the most used File, Edit, Layer and Select commands as one
// small class each. For these ids the object alone decides whether the command
// can run and what it does; execute_command and is_command_enabled look an id
// up here before anything else.
//
// Each object fetches the active picture, view and application when it is
// called and does nothing when what it needs is missing. The objects hold no
// state and do not catch: what an operation throws reaches execute_command.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace paint {

class Command {
public:
  virtual ~Command() = default;
  // The command's English name ("undo", "select all").
  virtual void name(std::string& out) const = 0;
  virtual void execute() = 0;
  virtual bool can_execute() = 0;
  virtual int query() { return 0; }
};

// The 36 command objects by id, created together on the first lookup and
// kept for the life of the process.
class AppCommandSet {
public:
  AppCommandSet();
  Command* find(int id) const;

  std::map<int, std::unique_ptr<Command>> commands;
};

// The object registered under the id, or null. Builds the set on first use.
Command* find_command_object(int id);

}  // namespace paint
