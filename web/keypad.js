// The on-screen PC keypad, for touch screens: the keypad's digits with their arrow meanings,
// the function keys, Esc, Tab, Del and Enter, and Shift, Ctrl and Alt keys that latch (a tap
// holds one until the next tap on it). Each key is sent to the canvas as the key event a
// keyboard would give, so it takes the keyboard's road into the program. It shows on a touch
// screen, and whenever the Keypad button is on.
import { canvas } from "./screen.js";

const keypad = document.getElementById("keypad");
const keypadButton = document.getElementById("keypad-button");
const area = document.getElementById("machine-area");
const latched = new Set();

function send(type, code, key, location) {
  const shift = latched.has("ShiftLeft") || latched.has("ShiftRight");
  canvas.dispatchEvent(new KeyboardEvent(type, {
    code, key, location, bubbles: true, cancelable: true,
    shiftKey: shift, ctrlKey: latched.has("ControlLeft"), altKey: latched.has("AltLeft"),
  }));
}

const kLeft = 1, kRight = 2, kKeypad = 3;
const modifierKeys = {
  ShiftLeft: ["Shift", kLeft], ShiftRight: ["Shift", kRight], ControlLeft: ["Control", kLeft], AltLeft: ["Alt", kLeft],
};

function press(button) {
  const { code } = button.dataset;
  if (modifierKeys[code]) {
    const [key, location] = modifierKeys[code];
    const on = !latched.has(code);
    if (on) latched.add(code);
    else latched.delete(code);
    button.setAttribute("aria-pressed", String(on));
    send(on ? "keydown" : "keyup", code, key, location);
    return;
  }
  // The held Shifts go down again before the key, as a keyboard repeats them, so that a key
  // typed on a real keyboard in between has not made the program forget them.
  for (const held of ["ShiftLeft", "ShiftRight"]) if (latched.has(held)) send("keydown", held, "Shift", modifierKeys[held][1]);
  const shifted = latched.has("ShiftLeft") || latched.has("ShiftRight");
  const key = shifted && button.dataset.digit ? button.dataset.digit : button.dataset.key;
  const location = code.startsWith("Numpad") ? kKeypad : 0;
  send("keydown", code, key, location);
  send("keyup", code, key, location);
}

// A key acts when it is touched or clicked, and the keys stay with the canvas.
keypad.addEventListener("pointerdown", (event) => {
  const button = event.target.closest("button[data-code]");
  if (!button) return;
  event.preventDefault();
  press(button);
});
// Enter or Space on a keypad key reached with Tab.
keypad.addEventListener("click", (event) => {
  const button = event.target.closest("button[data-code]");
  if (button && event.detail === 0) press(button);
});

export function showKeypad(on) {
  keypad.hidden = !on;
  area.classList.toggle("with-keypad", on);
  keypadButton.setAttribute("aria-pressed", String(on));
}

keypadButton.addEventListener("click", () => showKeypad(keypad.hidden));
showKeypad(window.matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0);
