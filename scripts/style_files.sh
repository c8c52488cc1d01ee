# Sourced by check_style.sh and format.sh: the tracked files each formatter owns.
cpp_files() { git ls-files '*.cpp' '*.h' ':!tests/corpora'; }
web_files() {
  git ls-files '*.ts' '*.tsx' '*.js' '*.mjs' '*.css' '*.html' '*.json' \
    ':!tests/corpora' ':!service/encoding/whatwg' ':!**/package-lock.json' ':!compile_commands.json'
}
# The front end's lint tools (ESLint, Prettier) live in frontend/lint with their own lock file.
lint_tools() {
  local dir=frontend/lint
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    npm ci --prefix "$dir" --no-audit --no-fund --loglevel=error >/dev/null
  fi
}
