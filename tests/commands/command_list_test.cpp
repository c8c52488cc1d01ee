// A command declared in a list of its own (one_entry/command_list.toml), with its work written
// here: the build makes its argument reader and its table entry as it makes the program's, so the
// entry and the work are all that a new command needs.
#include <gtest/gtest.h>

#include <string>

#include "commands/api_state.h"
#include "commands/command_entries.h"

namespace quarn {

// The work of label_note, declared in the made command_work.h: the note, under its label, `times`
// times over.
CommandResult label_note(ApiState& /*state*/, std::string_view note, const std::optional<std::string>& label,
                         std::optional<std::uint64_t> times) {
  std::string text;
  for (std::uint64_t i = 0; i < times.value_or(1); ++i) text += label.value_or("note") + ": " + std::string(note) + ";";
  return CommandResult::success(text);
}

namespace {

TEST(CommandList, OneEntryAndItsWorkMakeACommand) {
  const CommandEntry& entry = kCommands.front();
  EXPECT_EQ(entry.name, "label_note");
  EXPECT_EQ(entry.runs_on, RunsOn::worker);

  const struct {
    Json args;
    CommandResult answer;
  } cases[] = {
      {{{"note", "hello"}}, CommandResult::success("note: hello;")},
      {{{"note", "hello"}, {"label", "greeting"}, {"times", 2}},
       CommandResult::success("greeting: hello;greeting: hello;")},
      {{{"note", "hello"}, {"label", nullptr}, {"times", nullptr}}, CommandResult::success("note: hello;")},
      {Json::array({"hello"}), CommandResult::failure("The command label_note takes its arguments as an object.")},
      {{{"label", "greeting"}}, CommandResult::failure("The command label_note needs the argument note.")},
      {{{"note", 5}}, CommandResult::failure("The argument note of label_note must be text.")},
      {{{"note", "hello"}, {"label", "two words"}},
       CommandResult::failure("The argument label of label_note must be 1 to 64 letters, digits or hyphens.")},
      {{{"note", "hello"}, {"times", -1}},
       CommandResult::failure("The argument times of label_note must be a whole number, zero or more.")},
      // The first argument that does not fit, in the list's order, is the one described.
      {{{"note", 5}, {"times", -1}}, CommandResult::failure("The argument note of label_note must be text.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    ArgReader in(entry.name, c.args);
    const CommandWork work = entry.read(in);
    if (!c.answer.ok) {
      EXPECT_FALSE(work);
      EXPECT_EQ(in.problem(), c.answer.error);
      continue;
    }
    ASSERT_TRUE(work) << in.problem();
    ApiState state;
    const CommandResult answer = work(state);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, c.answer.value);
  }
}

}  // namespace
}  // namespace quarn
