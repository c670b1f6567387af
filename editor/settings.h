#pragma once

#include <cstdint>
#include <string>

namespace korvidex {

// The printer and monitor configuration, read from the settings file at start-up.
struct Settings {
  std::string printer_port = "LPT1";     // PrinterPort
  int16_t feed24_command = 74;           // Feed24Command
  int16_t feed24_amount = 24;            // Feed24Amount
  int16_t feed_fine_command = 74;        // FeedFineCommand
  int16_t feed11_amount = 11;            // Feed11Amount
  int16_t feed5_amount = 5;              // Feed5Amount
  int16_t graphics_command = 76;         // GraphicsCommand
  int16_t graphics_count_low = 192;      // GraphicsCountLow
  int16_t graphics_count_high = 3;       // GraphicsCountHigh
  std::string monitor_type = "M";        // MonitorType
  friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace korvidex
