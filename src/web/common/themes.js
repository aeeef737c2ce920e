// The page's themes: dark (the screen's own light grey on black), light and high contrast.
// "as the system's" (the default) follows the system's settings, prefers-contrast first
// and then prefers-color-scheme, and changes with them; a theme chosen in the Theme list
// (#theme) is kept on this computer. The document's data-theme is the choice, and
// data-palette the colours in use (page_themes.css). Only colours change: the screen's
// cells and which of them are in reverse video are the simulator's, in every theme.

const kKey = "veldan.theme";
const kThemes = ["auto", "dark", "light", "contrast"];

const moreContrast = matchMedia("(prefers-contrast: more)");
const light = matchMedia("(prefers-color-scheme: light)");

// The palette of `theme`, as the system's settings now stand.
export function paletteOf(theme) {
  if (theme !== "auto") return theme;
  if (moreContrast.matches) return "contrast";
  return light.matches ? "light" : "dark";
}

export function startThemes(tell) {
  const root = document.documentElement;
  const select = document.getElementById("theme");
  const apply = () => { root.dataset.palette = paletteOf(root.dataset.theme); };
  if (!kThemes.includes(root.dataset.theme)) root.dataset.theme = "auto";
  select.value = root.dataset.theme;
  apply();
  moreContrast.addEventListener("change", apply);
  light.addEventListener("change", apply);
  select.addEventListener("change", () => {
    const theme = kThemes.includes(select.value) ? select.value : "auto";
    root.dataset.theme = theme;
    apply();
    try {
      localStorage.setItem(kKey, theme);
    } catch (error) {
      // not kept: the theme lasts until the page is closed
    }
    tell(`Theme: ${select.options[select.selectedIndex].textContent}.`);
  });
}
