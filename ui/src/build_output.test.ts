// The page is embedded in the program file as exactly these seven files.
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { build } from "vite";
import { afterAll, beforeAll, expect, it } from "vitest";
import { readUpdateFeed } from "../shell_config";

const latinExt =
  "U+0100-02BA,U+02BD-02C5,U+02C7-02CC,U+02CE-02D7,U+02DD-02FF,U+0304,U+0308,U+0329,U+1D00-1DBF,U+1E00-1E9F,U+1EF2-1EFF,U+2020,U+20A0-20AB,U+20AD-20C4,U+2113,U+2C60-2C7F,U+A720-A7FF";
const latin =
  "U+0000-00FF,U+0131,U+0152-0153,U+02BB-02BC,U+02C6,U+02DA,U+02DC,U+0304,U+0308,U+0329,U+2000-206F,U+20AC,U+2122,U+2191,U+2193,U+2212,U+2215,U+FEFF,U+FFFD";

let outDir: string;
let files: string[];
const read = (path: string) => readFileSync(join(outDir, path));
const find = (pattern: RegExp) => files.find((f) => pattern.test(f))!;

beforeAll(async () => {
  outDir = mkdtempSync(join(tmpdir(), "quillstacks-page-"));
  await build({
    root: resolve(import.meta.dirname, ".."),
    logLevel: "silent",
    build: { outDir, emptyOutDir: true },
  });
  files = readdirSync(outDir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => join(entry.parentPath, entry.name).slice(outDir.length));
}, 120_000);

afterAll(() => {
  rmSync(outDir, { recursive: true, force: true });
});

it("holds one page, one script, one stylesheet and four fonts, nothing else", () => {
  const hashed = "[A-Za-z0-9_-]{8}";
  const expected = [
    `/assets/geist-latin-${hashed}\\.woff2`,
    `/assets/geist-latin-ext-${hashed}\\.woff2`,
    `/assets/geist-mono-latin-${hashed}\\.woff2`,
    `/assets/geist-mono-latin-ext-${hashed}\\.woff2`,
    `/assets/index-${hashed}\\.css`,
    `/assets/index-${hashed}\\.js`,
    "/index\\.html",
  ];
  expect(files).toHaveLength(expected.length);
  for (const pattern of expected) {
    expect(files.filter((file) => new RegExp(`^${pattern}$`).test(file))).toHaveLength(1);
  }
  for (const font of files.filter((f) => f.endsWith(".woff2"))) {
    expect(read(font).subarray(0, 4).toString("latin1")).toBe("wOF2");
  }
});

it("serves the page with its head in order and an empty root, without inline code", () => {
  const script = find(/\.js$/);
  const stylesheet = find(/\.css$/);
  const html = read("/index.html").toString("utf8");
  const tags = html.match(/<[^/!][^>]*>/g);
  expect(html.startsWith("<!doctype html>")).toBe(true);
  expect(tags).toEqual([
    '<html lang="en">',
    "<head>",
    '<meta charset="UTF-8" />',
    '<meta name="viewport" content="width=device-width, initial-scale=1.0" />',
    '<meta name="theme-color" content="#f4f4f5" />',
    "<title>",
    `<script type="module" crossorigin src="${script}">`,
    `<link rel="stylesheet" crossorigin href="${stylesheet}">`,
    "<body>",
    '<div id="root">',
  ]);
  expect(html).toContain("<title>quillstacks</title>");
  expect(html).toContain('<div id="root"></div>');
  expect(html).not.toMatch(/<style|style=/);
});

it("declares the four font faces first, in order, with their files and ranges", () => {
  const css = read(find(/\.css$/)).toString("utf8");
  const font = (name: string) => find(new RegExp(`^/assets/${name}-[A-Za-z0-9_-]{8}\\.woff2$`));
  const faces = [
    ["Geist", font("geist-latin-ext"), latinExt],
    ["Geist", font("geist-latin"), latin],
    ["Geist Mono", font("geist-mono-latin-ext"), latinExt],
    ["Geist Mono", font("geist-mono-latin"), latin],
  ].map(
    ([family, file, range]) =>
      `@font-face{font-family:${family};font-style:normal;font-weight:100 900;font-display:swap;` +
      `src:url(${file}) format("woff2");unicode-range:${range}}`,
  );
  expect(css.slice(0, faces.join("").length)).toBe(faces.join(""));
});

it("bundles no source map and no module preload helper", () => {
  const js = read(find(/\.js$/)).toString("utf8");
  expect(js).not.toContain("sourceMappingURL");
  expect(js).not.toContain("__vitePreload");
});

it("names the update feed of the shell's configuration in the script", () => {
  expect(read(find(/\.js$/)).toString("utf8")).toContain(JSON.stringify(readUpdateFeed()));
});
