# Sourced by the project's scripts after they set $root: puts the Node.js release that
# scripts/setup.sh fetched, when it had to, first on PATH. The page's build (Vite 7) needs
# Node.js 20.19 or later, and Debian 12 ships 18.
qs_node_release=node-v20.20.2-linux-x64
qs_node_dir=$root/.tools/$qs_node_release
if [ -x "$qs_node_dir/bin/node" ]; then
  PATH=$qs_node_dir/bin:$PATH
  export PATH
fi
