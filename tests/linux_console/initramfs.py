"""The virtual machine's initramfs: busybox, the program with the shared
libraries ldd names for it, the C.UTF-8 locale, and the two scripts; written
as a newc cpio archive."""
import os
import re
import shutil
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
BUSYBOX = "/bin/busybox"
LOCALE = "/usr/lib/locale/C.utf8"


def SharedLibraries(binary):
    """The files the dynamic loader maps for `binary` (none if it is static)."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
    return re.findall(r"(/\S+) \(0x", out)


def Write(root, path):
    """`root` as a newc archive at `path`, owned by root."""
    with open(path, "wb") as out:
        inode = 1
        entries = [("", root)]
        for top, directories, files in os.walk(root):
            for name in sorted(directories + files):
                full = os.path.join(top, name)
                entries.append((os.path.relpath(full, root), full))
        for name, full in entries[1:] + [("TRAILER!!!", None)]:
            info = os.lstat(full) if full else None
            if info is None:
                data, mode = b"", 0
            elif os.path.islink(full):
                data, mode = os.readlink(full).encode(), info.st_mode
            elif os.path.isdir(full):
                data, mode = b"", info.st_mode
            else:
                with open(full, "rb") as f:
                    data = f.read()
                mode = info.st_mode
            encoded = name.encode() + b"\0"
            fields = [inode, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(encoded), 0]
            out.write(b"070701" + b"".join(b"%08X" % f for f in fields) + encoded)
            out.write(b"\0" * (-(110 + len(encoded)) % 4))
            out.write(data + b"\0" * (-len(data) % 4))
            inode += 1


def Initramfs(binary, work):
    root = os.path.join(work, "root")
    for directory in ("bin", "proc", "sys", "dev", "tmp"):
        os.makedirs(os.path.join(root, directory))
    shutil.copy(BUSYBOX, os.path.join(root, "bin", "busybox"))
    applets = subprocess.run([BUSYBOX, "--list"], capture_output=True, text=True).stdout.split()
    for applet in applets:
        if applet != "busybox":
            os.symlink("busybox", os.path.join(root, "bin", applet))
    shutil.copy(binary, os.path.join(root, "colordemo"))
    for library in SharedLibraries(binary):
        target = os.path.join(root, library.lstrip("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy(library, target)
    if os.path.isdir(LOCALE):
        shutil.copytree(LOCALE, os.path.join(root, LOCALE.lstrip("/")))
    shutil.copy(os.path.join(HERE, "init.sh"), os.path.join(root, "init"))
    shutil.copy(os.path.join(HERE, "session.sh"), os.path.join(root, "session.sh"))
    os.chmod(os.path.join(root, "init"), 0o755)
    path = os.path.join(work, "initrd.cpio")
    Write(root, path)
    return path
