#pragma once
// The command line of titanshift.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ts {

struct LaunchOptions {
  bool headless = false;
  bool dev = false;                  // show the developer panel in levels
  std::string scene;                 // empty: the first scene of the project list
  std::optional<int> level;          // 1-based, preset for the game
  std::optional<int> hero;           // 1-based, preset for the game
  std::optional<int64_t> frames;     // stop after this many frames
  std::optional<double> seconds;     // stop after this much run time
  float dt = 1.0f / 60.0f;           // headless frame time
  std::string input;                 // input script to replay
  std::string record;                // input script to write
  std::string log;                   // log file
  std::string dataDir;               // persistent data directory
  std::string screenshot;            // PNG of the last frame
  std::string channel;               // ad channel; empty: the build's ad settings decide
  std::string adSdk = "none";        // none | sim
  std::string language;              // system language override
  uint64_t seed = 1;
  bool bench = false;
  bool bot = false;                  // the playing bot plays the level
  bool hash = false;                 // print the final state hash
  std::optional<uint64_t> monkey;    // seed of the monkey's random input
  bool help = false;
};

// Parses argv; nullopt with `error` set on a bad option or value.
std::optional<LaunchOptions> parseCommandLine(const std::vector<std::string>& args, std::string& error);
std::string helpText();

extern const std::vector<std::string> kChannels;

}  // namespace ts
