# Sourced by test.sh and test-windows.sh: the header of each section of the
# output, and when the section ends one line of the seconds it took.
#   section NAME   ends the section before (if any) and starts NAME
#   section_end    ends the section
section_name=""
section_start=$SECONDS
section() {
  section_end
  section_name=$1
  section_start=$SECONDS
  echo "== $1"
}
section_end() {
  [ -z "$section_name" ] || echo "== ${section_name}: $((SECONDS - section_start)) s"
  section_name=""
}
