# bash completion for ksv50ctl: commands, their options, serial ports after
# --port, device files (.ddx), card files (.acd) and folders where a command
# takes them. Source it, or install it as
# /usr/share/bash-completion/completions/ksv50ctl.

# Where the serial devices are looked for; only tests point it elsewhere.
: "${KSV50CTL_DEV_DIR:=/dev}"

# Serial ports: USB adapters, on-board UARTs and the stable by-id names.
_ksv50ctl_ports()
{
    local d=$KSV50CTL_DEV_DIR p
    for p in "$d"/ttyUSB* "$d"/ttyACM* "$d"/ttyS* "$d"/serial/by-id/*; do
        [[ -e $p ]] && printf '%s\n' "$p"
    done
}

# Folders, and files whose names end in one of the given extensions (any case).
_ksv50ctl_files()
{
    local cur=$1 f ext
    shift
    compopt -o filenames 2>/dev/null
    local IFS=$'\n'
    COMPREPLY+=($(compgen -d -- "$cur"))
    while IFS= read -r f; do
        [[ -d $f ]] && continue
        for ext in "$@"; do
            if [[ ${f,,} == *."$ext" ]]; then
                COMPREPLY+=("$f")
                break
            fi
        done
    done < <(compgen -f -- "$cur")
}

_ksv50ctl()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local words=("${COMP_WORDS[@]:1:COMP_CWORD-1}")
    COMPREPLY=()
    local IFS=$' \t\n'

    # The value of an option.
    case $prev in
        --port)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$(_ksv50ctl_ports)" -- "$cur"))
            return 0
            ;;
        --wait | --seconds) return 0 ;;
        --backup-dir)
            compopt -o filenames 2>/dev/null
            local IFS=$'\n'
            COMPREPLY=($(compgen -d -- "$cur"))
            return 0
            ;;
        --only)
            # A comma-separated list: complete the part after the last comma.
            local done=${cur%"${cur##*,}"}
            COMPREPLY=($(compgen -P "$done" -W "params adv tags rooms" -- "${cur##*,}"))
            return 0
            ;;
    esac

    # The command: the words after the global options and their values.
    local command="" i=0 operands=0
    while ((i < ${#words[@]})); do
        local w=${words[i]}
        if [[ -z $command ]]; then
            case $w in
                --port | --wait) ((i += 2)); continue ;;
                -*) ;;
                *) command=$w ;;
            esac
        elif [[ ($command == cards || $command == check) && $w != -* ]]; then
            command+=" $w"
        elif [[ $w == --out || $w == --pdf || $w == --only || $w == --seconds ||
            $w == --backup-dir ]]; then
            ((i += 2))
            continue
        elif [[ $w != -* ]]; then
            ((operands++))
        fi
        ((i++))
    done

    local options=""
    case $command in
        "")
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--port --wait --quiet --help --version" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "status upload download cards check trace report" -- "$cur"))
            fi
            return 0
            ;;
        cards | check)
            local sub="info backup restore add delete clear master export-csv import-csv"
            [[ $command == check ]] && sub="online diagnose"
            [[ $cur == -* ]] && sub="--help"
            COMPREPLY=($(compgen -W "$sub" -- "$cur"))
            return 0
            ;;
        upload) options="--out" ;;
        download) options="--only" ;;
        "cards restore" | "cards clear") options="--no-backup --backup-dir" ;;
        "cards import-csv") options="--mcard-add --mcard-del" ;;
        "check online" | "check diagnose") options="--out --pdf" ;;
        trace) options="--seconds --out" ;;
        report) options="--pdf" ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return 0
    fi
    case $prev in
        --out)
            case $command in
                upload) _ksv50ctl_files "$cur" ddx ;;
                *) _ksv50ctl_files "$cur" txt ;;
            esac
            return 0
            ;;
        --pdf)
            _ksv50ctl_files "$cur" pdf
            return 0
            ;;
    esac
    # The file a command reads or writes as its first operand.
    if ((operands == 0)); then
        case $command in
            download | report) _ksv50ctl_files "$cur" ddx ;;
            "cards backup" | "cards restore" | "cards export-csv") _ksv50ctl_files "$cur" acd ;;
            "cards import-csv") _ksv50ctl_files "$cur" csv ;;
        esac
    fi
    return 0
}

complete -F _ksv50ctl ksv50ctl
