// The pointer on the screen: a left click or a tap on the screen's area and the wheel over
// it reach the program as the window's do. The program decides what they mean; the host
// finds the emulated pixel with the window's letterbox rule (the bars beside the 4:3
// picture, in fullscreen, mean nothing).
import { program } from "./program.js";
import { focusScreen } from "./screen.js";

const machine = document.getElementById("machine");

machine.addEventListener("pointerdown", (event) => {
  if (event.button !== 0) return;
  focusScreen();
  if (program.module === null) return;
  const area = machine.getBoundingClientRect();
  const hundredths = (value) => Math.round(value * 100);
  program.module._korvidex_click(hundredths(event.clientX - area.left), hundredths(event.clientY - area.top),
                                 hundredths(area.width), hundredths(area.height));
});

// One wheel step is a notch of a mouse wheel: 100 pixels, 3 lines or a page of scrolling.
// Smaller deltas (a touchpad) add up; the first of a gesture gives a step at once.
const kGestureGapMs = 300;
let wheelRest = 0;
let lastWheelMs = -Infinity;
machine.addEventListener("wheel", (event) => {
  event.preventDefault();
  if (program.module === null || event.deltaY === 0) return;
  const unit = event.deltaMode === WheelEvent.DOM_DELTA_LINE ? 3 : event.deltaMode === WheelEvent.DOM_DELTA_PAGE ? 1 : 100;
  const newGesture = event.timeStamp - lastWheelMs > kGestureGapMs;
  lastWheelMs = event.timeStamp;
  if (newGesture) wheelRest = 0;
  wheelRest -= event.deltaY / unit;  // up is a positive step
  let steps = Math.trunc(wheelRest);
  if (steps === 0 && newGesture) steps = Math.sign(wheelRest);
  wheelRest -= steps;
  if (steps !== 0) program.module._korvidex_wheel(steps);
}, { passive: false });
