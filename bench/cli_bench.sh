#!/usr/bin/env bash
# Times whole runs of the program, from start to exit, for `cli get`, `list`, `overview` and
# `save` on generated libraries, beside the sqlite3 shell reading (or writing) the same rows.
# Usage: bench/cli_bench.sh [build folder]
#   RUNS=<n>   runs per figure (21 by default); the figure is the median
#   SIZES="1000 10000 100000"   the libraries' sizes
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/scripts/node_env.sh"
build=${1:-$root/build/bench}
runs=${RUNS:-21}
sizes=${SIZES:-1000 10000 100000}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQS_BENCH=ON >/dev/null
cmake --build "$build" --target quillstacks qs_generate_library >/dev/null
program=$build/src/main/quillstacks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rows `list` answers: bank and type names, tag names, the block count, and the name and text
# its label comes from. Counts and tag lists are grouped once, not looked up per prompt.
list_sql="WITH block_counts AS (SELECT prompt_id, count(*) AS n FROM blocks WHERE prompt_id IS NOT NULL GROUP BY prompt_id),
  tag_names AS (SELECT pt.prompt_id, json_group_array(g.name) AS names FROM prompt_tags pt JOIN tags g ON g.id = pt.tag_id
                GROUP BY pt.prompt_id)
SELECT p.id, p.name, p.text, b.name AS bank, t.name AS type, p.flagged, p.copy_count AS copyCount,
  coalesce(tn.names, '[]') AS tags, coalesce(bc.n, 0) AS blocks
FROM prompts p JOIN banks b ON b.id = p.bank_id LEFT JOIN prompt_types t ON t.id = p.prompt_type_id
  LEFT JOIN block_counts bc ON bc.prompt_id = p.id LEFT JOIN tag_names tn ON tn.prompt_id = p.id ORDER BY p.id"

# What `overview` answers: banks, prompt types and tags with their prompt counts, and the shared
# blocks with their options and the prompts whose text names them.
overview_sql="SELECT b.id, b.name, (SELECT count(*) FROM prompts p WHERE p.bank_id = b.id) AS promptCount FROM banks b;
SELECT t.id, t.name, t.icon FROM prompt_types t;
SELECT g.id, g.name, (SELECT count(*) FROM prompt_tags pt WHERE pt.tag_id = g.id) AS promptCount FROM tags g;
SELECT k.id, k.key, k.mode,
  (SELECT json_group_array(json_object('id', o.id, 'name', o.name, 'text', o.text, 'flagged', o.flagged))
   FROM block_options o WHERE o.block_id = k.id ORDER BY o.position) AS options,
  (SELECT json_group_array(json_object('promptId', p.id, 'label', p.name)) FROM prompts p
   WHERE instr(lower(p.text), '{{' || lower(k.key) || '}}') > 0) AS usedBy
FROM blocks k WHERE k.prompt_id IS NULL"

# One prompt in full: its row, tags, choices and own blocks with their options.
get_sql() {
  echo "SELECT p.*, b.name AS bank, t.name AS type,
  (SELECT json_group_array(g.name) FROM prompt_tags pt JOIN tags g ON g.id = pt.tag_id WHERE pt.prompt_id = p.id) AS tags,
  (SELECT json_group_array(c.option_id) FROM block_choices c WHERE c.prompt_id = p.id) AS chosenOptionIds,
  (SELECT json_group_array(json_object('id', k.id, 'key', k.key, 'mode', k.mode, 'options',
     (SELECT json_group_array(json_object('id', o.id, 'name', o.name, 'text', o.text, 'flagged', o.flagged))
      FROM block_options o WHERE o.block_id = k.id ORDER BY o.position))) FROM blocks k WHERE IFNULL(k.prompt_id, 0) = p.id) AS blocks
FROM prompts p JOIN banks b ON b.id = p.bank_id LEFT JOIN prompt_types t ON t.id = p.prompt_type_id WHERE p.id = $1"
}

# The writes of a save that changes one prompt's text, in one transaction, as the store makes
# them (the row, its tags again, its own blocks and their options), then the prompt read back.
save_sql() {  # <id> <text>
  echo "BEGIN IMMEDIATE;
UPDATE prompts SET text = '$2' || substr(text, 2), updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') WHERE id = $1;
CREATE TEMP TABLE kept AS SELECT tag_id FROM prompt_tags WHERE prompt_id = $1;
DELETE FROM prompt_tags WHERE prompt_id = $1;
INSERT INTO prompt_tags(prompt_id, tag_id) SELECT $1, tag_id FROM kept;
UPDATE blocks SET key = key, mode = mode WHERE IFNULL(prompt_id, 0) = $1;
UPDATE block_options SET position = position + 1000000 WHERE block_id IN (SELECT id FROM blocks WHERE IFNULL(prompt_id, 0) = $1);
UPDATE block_options SET position = position - 1000000, name = name, text = text, flagged = flagged
  WHERE block_id IN (SELECT id FROM blocks WHERE IFNULL(prompt_id, 0) = $1);
COMMIT;
$(get_sql "$1")"
}

now_ns() { date +%s%N; }

# Median ms of $runs runs of the program's command and the shell's, taken in turn after one
# warm-up run of each, so that a drift of the machine's speed reaches both alike. Each side is a
# shell function name: side <run number>.
median_pair() {  # <program side> <shell side>
  local a=() b=() i start
  "$1" 0 >/dev/null
  "$2" 0 >/dev/null
  for ((i = 1; i <= runs; i++)); do
    start=$(now_ns); "$1" "$i" >/dev/null; a+=($(($(now_ns) - start)))
    start=$(now_ns); "$2" "$i" >/dev/null; b+=($(($(now_ns) - start)))
  done
  printf '%s\n' "${a[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f ", v[int((NR + 1) / 2)] / 1e6 }'
  printf '%s\n' "${b[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f\n", v[int((NR + 1) / 2)] / 1e6 }'
}

# The program's arguments for a command, in `args`; a save's text differs from run to run, so
# that each run is a real change.
cli_args() {  # <command> <run number>
  case $1 in
    get) args=(get "$id") ;;
    save) args=(save "{\"id\":$id,\"text\":\"Run $2 ${text_json:1}}") ;;
    *) args=("$1") ;;
  esac
}
cli_side() { cli_args "$command" "$1"; "$program" cli --library "$library" "${args[@]}"; }
shell_get() { sqlite3 -json "$library" "$(get_sql "$id")"; }
shell_list() { sqlite3 -json "$library" "$list_sql"; }
shell_overview() { sqlite3 -json "$library" "$overview_sql"; }
shell_save() { sqlite3 -json "$library" "$(save_sql "$id" "Run $1 ")"; }

# Peak resident memory of one run of the program's command, in MiB.
peak_mib() {
  cli_args "$command" peak
  /usr/bin/time -f '%M' -o "$work/peak" "$program" cli --library "$library" "${args[@]}" >/dev/null
  awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"
}

printf '%-8s %-9s %10s %12s %7s %10s\n' prompts command "cli ms" "sqlite3 ms" ratio "cli MiB"
for prompts in $sizes; do
  library=$work/library-$prompts.sqlite3
  "$build/bench/qs_generate_library" "$library" "$prompts"
  id=$((prompts / 2))
  text_json=$(sqlite3 "$library" "SELECT json_quote(text) FROM prompts WHERE id = $id")
  commands="get"
  [ "$prompts" -le 10000 ] && commands="get list"
  [ "$prompts" -eq 10000 ] && commands="get list overview save"
  for command in $commands; do
    read -r cli shell < <(median_pair cli_side "shell_$command")
    peak=$(peak_mib)
    awk -v p="$prompts" -v c="$command" -v a="$cli" -v b="$shell" -v m="$peak" \
      'BEGIN { printf "%-8s %-9s %10.1f %12.1f %6.2fx %10s\n", p, c, a, b, a / b, m }'
  done
  rm -f "$library"
done
